addwindow -setfocus filler; addwindow filler filler -setfocus
showwindow filler false; windowanimationplay filler false; windowanimationplay filler
settext nopage MessageBoxButtons
dialog OK||Cancel 'string:MessageBoxButtons' "Use <b> & <a id='yes'>"
dialog Yes|Maybe question
blockonwindow filler; removewindow filler; removewindow ghost; blockonwindow filler
