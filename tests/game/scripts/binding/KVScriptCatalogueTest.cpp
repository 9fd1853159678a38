/*
 * Reads sample lines for each registered script command, writes the resulting command back as
 * text, and checks that a second read and write give the same text. The samples sit in a map under
 * the command's name, and the test walks the manager's registered commands rather than the map, so
 * a newly registered command fails here until it has a row. A line becomes a command through
 * CreateCommand, and the command becomes a line again through the factory found for it, which is
 * bound to it and asked to WriteParam. The test calls no Execute itself, so lines such as quit or
 * crash are parsed and written, not run.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../ScriptCommandFixture.h"
#include "rv3/core/RV3StringUtils.h"

// Sample lines of every registered command, the engine's and the game's: each
// command issue adds the rows of the commands it completes.
class scriptCatalogue : public scriptstest::ScriptCommandTest {
protected:
    // Keys are compared exactly with the registered names, so case counts, and of two rows with
    // one key std::map keeps the first and drops the other. Row order has no effect, but lines
    // within a row run in the order given. Each line starts with its row's key, because the test
    // builds the written line from the key. Give a row at least one line: an empty list passes the
    // lookup and checks nothing. Literals with no comma between them form one line: the long
    // addbrigade sample ends its first half with a space, which keeps 3 apart from -captivestate.
    const std::map<std::wstring, std::vector<std::wstring>> kSamples = {
        {L"echo", {L"echo hi", L"echo \"two words\" more", L"echo ''"}},
        {L"crash", {L"crash"}},
        {L"commands", {L"commands"}},
        {L"debug", {L"debug 1", L"debug false"}},
        {L"load", {L"load scripts/start.gsc", L"load scripts/start.gsc intro"}},
        {L"blockonscript", {L"blockonscript intro"}},
        {L"setscrollback", {L"setscrollback 200"}},
        {L"sethistory", {L"sethistory 20"}},
        {L"dialog", {L"dialog OK \"The gate is open.\"", L"dialog Yes|No \"Go on?\" Question"}},
        {L"if", {L"if Yes", L"if No"}},
        {L"else", {L"else"}},
        {L"endif", {L"endif"}},
        {L"resetdevice", {L"resetdevice"}},
        {L"delay", {L"delay 1.5", L"delay 0"}},
        {L"bind", {L"bind F1 \"echo hi\""}},
        {L"profiler", {L"profiler 1"}},
        {L"tagprofilerframe", {L"tagprofilerframe battle"}},
        {L"reloadshaders", {L"reloadshaders"}},
        {L"addwindow", {L"addwindow questlog", L"addwindow -setfocus questlog hud"}},
        {L"removewindow", {L"removewindow questlog"}},
        {L"showwindow", {L"showwindow questlog", L"showwindow questlog 0"}},
        {L"windowanimationplay", {L"windowanimationplay intro", L"windowanimationplay intro false"}},
        {L"blockonwindow", {L"blockonwindow questlog"}},
        {L"killscript", {L"killscript intro"}},
        {L"launchbrowser", {L"launchbrowser https://example.org/", L"launchbrowser https://example.org/ -quit"}},
        {L"quit", {L"quit"}},
        {L"fileexists", {L"fileexists scripts/start.gsc"}},
        {L"settext", {L"settext questlog TIP_WELCOME"}},
        {L"cameramove",
         {L"cameramove -move 100 200 -move 300 400", L"cameramove -move 1.5 2 -zoom 3.0", L"cameramove -unit scout -unit \"west gate\"",
          L"cameramove -obj %playercapital -zoom 2 -angle 1.5 -autoangle -instant -timescale 0.5", L"cameramove"}},
        {L"camerareport", {L"camerareport"}},
        {L"cameratrack", {L"cameratrack scout", L"cameratrack scout -noslide"}},
        {L"cameradisable", {L"cameradisable"}},
        {L"cameraclear", {L"cameraclear"}},
        {L"cameraforceupdate", {L"cameraforceupdate"}},
        {L"cameraloadpath", {L"cameraloadpath paths/flight.xml"}},
        {L"camerasavepos", {L"camerasavepos home"}},
        {L"camerarecallpos", {L"camerarecallpos home", L"camerarecallpos home -jump", L"camerarecallpos -jump"}},
        {L"cameraclearpos", {L"cameraclearpos home"}},
        {L"lastknownpos", {L"lastknownpos 12", L"lastknownpos 12 -zoom 2 -instant"}},
        {L"playsound",
         {L"playsound beep.wav", L"playsound sounds/horn.wav -stream -volume -6 -tag horn -L10n -system gui",
          L"playsound beep.wav -system master"}},
        {L"soundreload", {L"soundreload atmos", L"soundreload all"}},
        {L"soundvolume", {L"soundvolume master -10", L"soundvolume cutscene 0"}},
        {L"mute",
         {L"mute", L"mute music", L"mute objects on class x", L"mute all off", L"mute objects off name march drum"}},
        {L"solo", {L"solo objects", L"solo all class feet band"}},
        {L"musicoverrideintensity", {L"musicoverrideintensity", L"musicoverrideintensity Mid"}},
        {L"musicsetsection", {L"musicsetsection", L"musicsetsection War"}},
        {L"savesoundcache", {L"savesoundcache"}},
        {L"loadsoundcache", {L"loadsoundcache"}},
        {L"addpressureplate",
         {L"addpressureplate -region 1 gate -region 3", L"addpressureplate -origin 5 6 ring -radius 3 -city Tarsa",
          L"addpressureplate camp -unittag scout", L"addpressureplate -radius 4 -unittag scout camp",
          L"addpressureplate -unittag hero -radius 10 herozone", L"addpressureplate -origin 100 200 -radius 30 gate"}},
        {L"addbrigade",
         {L"addbrigade hoplite", L"addbrigade -pos 10 20 -tag scout hoplite",
          L"addbrigade -faction Kyme -captorfaction Teos -home selected -container 700 -camp -food 0 -units 3 "
          L"-captivestate slave -initiative 2 -engineering 0 \"foot guard\""}},
        {L"blockonbrigadeaction", {L"blockonbrigadeaction scout move", L"blockonbrigadeaction \"west gate\" unknown"}},
        {L"brigadewalk", {L"brigadewalk scouts 120 340", L"brigadewalk -run scouts 120.5 -3"}},
        {L"brigadeenter", {L"brigadeenter scouts athens", L"brigadeenter -run scouts \"west gate\""}},
        {L"movebrigade",
         {L"movebrigade scouts", L"movebrigade 17 -pos 100 200", L"movebrigade -dir 0 1 scouts",
          L"movebrigade -container athens -pos 1 2 -dir -1 0 scouts"}},
        {L"attachleader", {L"attachleader general1 hoplites"}},
        {L"setobjectflags",
         {L"setobjectflags athens on citydontrebel stayhappy", L"setobjectflags 31 OFF NotScared", L"setobjectflags 31 set",
          L"setobjectflags \"west gate\" toggle scripted nothungry"}},
        {L"tagbrigade",
         {L"tagbrigade -faction Kyme scouts", L"tagbrigade -city Abdera -faction \"Kyme League\" -type hoplite \u00e9claireurs"}},
        // Cities, buildings, cargo and entity commands.
        {L"editcity",
         {L"editcity athens walls 5", L"editcity -dontupdate athens walls -1", L"editcity 700 pop -5",
          L"editcity selected defense 1000000"}},
        {L"buildingstage", {L"buildingstage 31 2.5", L"buildingstage selected 3"}},
        {L"changecitypop",
         {L"changecitypop athens athens 50", L"changecitypop f '' 10", L"changecitypop athens 700 1 -abs"}},
        {L"sethitpoints", {L"sethitpoints 44 -5", L"sethitpoints \"west gate\" 12.5"}},
        {L"setburnlevel",
         {L"setburnlevel 31 -active 0.5", L"setburnlevel 31 -burnlevel 0.25", L"setburnlevel -active 0.5 31",
          L"setburnlevel 31"}},
        {L"ignite", {L"ignite 31", L"ignite farm1"}},
        {L"addcargo", {L"addcargo -set 31 100 ore", L"addcargo 31 25", L"addcargo nosuchtag 5 none"}},
        {L"multiplycargo", {L"multiplycargo 31 0.5"}},
        {L"rewardore", {L"rewardore mine2 40"}},
        {L"processcommand", {L"processcommand 31 camp"}},
        {L"disbandbrigade", {L"disbandbrigade selected", L"disbandbrigade 17", L"disbandbrigade \"west gate\""}},
        {L"setfaction",
         {L"setfaction 12 Sparta", L"setfaction -keepcaptor scouts Kyme", L"setfaction athens -wholefaction sparta",
          L"setfaction selected Teos -keepcaptor -wholefaction"}},
        {L"capture", {L"capture 12 athens", L"capture \"west gate\" Kyme"}},
        {L"setskills",
         {L"setskills -initiative 7", L"setskills -relative -heroics -3", L"setskills -subclass general -faction sparta",
          L"setskills -brigade 12 -logistics 0 -engineering 4"}},
        {L"select", {L"select", L"select -id 0", L"select -tag a -id 5", L"select -tag a -add", L"select -id 812"}},
        {L"addgeneral",
         {L"addgeneral cmdgeneral -initiative 1 -logistics 2 -heroics 0 -engineering 3",
          L"addgeneral \"old general\" -engineering 0 -heroics 1 -logistics 2 -initiative 3 -name A -tooltip B -pedia C"}},
        {L"expandunit", {L"expandunit scouts"}},
        {L"unitaction", {L"unitaction hoplites Dance", L"unitaction hoplites dance jig", L"unitaction hoplites Taunt ''"}},
        {L"listactions", {L"listactions hoplite", L"listactions hoplite Routing", L"listactions \"foot guard\" footsword"}},
        {L"debugaction",
         {L"debugaction", L"debugaction unit 812 Walk", L"debugaction Walk Stop", L"debugaction Walk stride Stop halt",
          L"debugaction brigade 4 Walk '' halt"}},
        {L"debugunitstance", {L"debugunitstance combat", L"debugunitstance normal", L"debugunitstance Combat"}},
        {L"debugbrigadeformation", {L"debugbrigadeformation 17", L"debugbrigadeformation scouts"}},
        {L"debugbrigadegoal", {L"debugbrigadegoal 17", L"debugbrigadegoal \"west gate\""}},
        {L"awardgold", {L"awardgold 500", L"awardgold -20"}},
        {L"debugfontsize", {L"debugfontsize 14"}},
        {L"reloadentities", {L"reloadentities"}},
        {L"reloadtextures", {L"reloadtextures"}},
        {L"dump", {L"dump", L"dump all", L"dump resstats", L"dump soundstats"}},
        {L"pause", {L"pause", L"pause true", L"pause false sys", L"pause true all"}},
        {L"timerate", {L"timerate 2"}},
        {L"fog", {L"fog on", L"fog off", L"fog clear 12 7", L"fog foggy -1 5", L"fog undiscover 3"}},
        {L"fadefog", {L"fadefog 0 2", L"fadefog 0.5 0"}},
        {L"loadglobals", {L"loadglobals"}},
        {L"savegame",
         {L"savegame slot", L"savegame -xml -numbered quick", L"savegame -nevermind save7", L"savegame -usecwd games/slot.sav"}},
        {L"loadgame", {L"loadgame quick2", L"loadgame -usecwd games/slot.sav"}},
        {L"draw", {L"draw toggle grid fog", L"draw set", L"draw on default"}},
        {L"clipping", {L"clipping on", L"clipping false"}},
        {L"changeseason", {L"changeseason 3.99", L"changeseason 0"}},
        {L"setday", {L"setday 10", L"setday -abs 0", L"setday -2.5"}},
        {L"wait", {L"wait 2", L"wait 0.25"}},
        {L"setboundary",
         {L"setboundary -message GameBoundary::ERRMSG", L"setboundary -message ''",
          L"setboundary -pt 0 0 -pt 100 0 -pt 100 80 -message GameBoundary::ERRMSG"}},
        // The tutorial's trade-route, building and attack lessons.
        {L"tutorialtraderoutefarm", {L"tutorialtraderoutefarm"}},
        {L"tutorialtraderoutealdessa", {L"tutorialtraderoutealdessa"}},
        {L"tutorialconstruct", {L"tutorialconstruct Aldessa", L"tutorialconstruct \"Outpost Site\""}},
        {L"tutorialpauseattack", {L"tutorialpauseattack"}},
        // The factions' and the AI's commands.
        {L"addmigrants", {L"addmigrants Coast_Spawn", L"addmigrants \"east coast\" 5"}},
        {L"spawnsheep", {L"spawnsheep Meadow"}},
        {L"convertcapturedcities", {L"convertcapturedcities Persia"}},
        {L"setfactionrelations",
         {L"setfactionrelations Kyme Teos", L"setfactionrelations -status truce -hostility 0.3 -relative Kyme Teos",
          L"setfactionrelations -invertmatch -cost 50 -fixedcost -usebestcost -intimidation -2 Kyme Teos"}},
        {L"addfactiontarget",
         {L"addfactiontarget Kyme", L"addfactiontarget Kyme 700", L"addfactiontarget Kyme '' -remove",
          L"addfactiontarget Kyme harbour -remove"}},
        {L"resetfactiontargets", {L"resetfactiontargets", L"resetfactiontargets Teos"}},
        {L"addoffensegoal",
         {L"addoffensegoal Kyme x", L"addoffensegoal Kyme x -taskforce north -targetobj 700 -targetcmd attack",
          L"addoffensegoal Kyme x -taskforce \"north wing\" -forcebase 12 -targetobj Abdera -targetcmd Siege -tag raid "
          L"-dontreinforce -dontinterrupt -alwayssprint"}},
        {L"addaipoi", {L"addaipoi Kyme defensemanager -targetobj 700", L"addaipoi Kyme rout -targetobj ''"}},
        {L"cancelgoal", {L"cancelgoal Kyme north"}},
        {L"createtaskforce",
         {L"createtaskforce Kyme", L"createtaskforce Kyme -tag north -pos 3 4.5 -brigade 101 -brigade scouts"}},
        {L"enableai", {L"enableai true", L"enableai false"}},
        {L"debugaigoal", {L"debugaigoal", L"debugaigoal 12"}},
        {L"debugfactiongoal", {L"debugfactiongoal Kyme"}},
        {L"debugfactiontargetgoal", {L"debugfactiontargetgoal Kyme selected", L"debugfactiontargetgoal Kyme 700"}},
        {L"pauseai", {L"pauseai", L"pauseai pause", L"pauseai act", L"pauseai PLAY"}},  // play last: the mode it leaves
        {L"debugmanagedgoaltype", {L"debugmanagedgoaltype AI", L"debugmanagedgoaltype player"}},
        {L"implementmanagedgoal", {L"implementmanagedgoal 3"}},
        {L"debugpathsearch", {L"debugpathsearch 12", L"debugpathsearch cmd"}},
        // The commands that talk to the player.
        {L"message",
         {L"message hello", L"message \"<p>say &quot;hi&quot;</p>\" \"A title\"", L"message text -dontcenter",
          L"message string:Abdera::TITLE string:Abdera -dontcenter", L"message ''"}},
        {L"pedia", {L"pedia", L"pedia Abdera"}},
        {L"showtip", {L"showtip resupply"}},
        {L"levelupwindow", {L"levelupwindow 12", L"levelupwindow scouts", L"levelupwindow ''"}},
        {L"discoverobjective", {L"discoverobjective -all", L"discoverobjective kyme.walls"}},
        {L"showobjective", {L"showobjective kyme"}},
        {L"tracktask", {L"tracktask kyme.walls"}},
        {L"iscomplete", {L"iscomplete kyme.walls.gate", L"iscomplete kyme.walls."}},
        {L"addnewstag",
         {L"addnewstag tip 0", L"addnewstag string:Abdera 3 \"pedia Abdera\" \"echo twice\" -page Abdera -title Abdera::TITLE "
          L"-headline Abdera -command Abdera::TOOLTIP -lifespan 2.5 -clickclose -userhide",
          L"addnewstag tip 1 '' \"echo twice\""}},
        {L"errorcaption", {L"errorcaption \"<p>No <b>road</b></p>\"", L"errorcaption ''"}},
        {L"tutorialcaption", {L"tutorialcaption", L"tutorialcaption TutorialCaptionCameraPan", L"tutorialcaption Abdera on"}},
        {L"newscaption", {L"newscaption", L"newscaption '' 5", L"newscaption string:Abdera 1.5"}},
        {L"hidegui", {L"hidegui true", L"hidegui 0"}},
        {L"clearboundary", {L"clearboundary"}},
        {L"setgamephase", {L"setgamephase rurevuz", L"setgamephase corvanelost"}},
        {L"buildcatapults", {L"buildcatapults true"}},
        {L"buildtriremes", {L"buildtriremes false"}},
        {L"buildphalangites", {L"buildphalangites on"}},
        {L"autosavereport", {L"autosavereport"}},
        {L"setgamma", {L"setgamma 1.5"}},
        {L"launchwei", {L"launchwei"}},
        // The tutorial's first steps.
        {L"tutorialpan", {L"tutorialpan", L"tutorialpan drag the map"}},
        {L"tutorialzoomrotate", {L"tutorialzoomrotate"}},
        {L"tutorialunpause", {L"tutorialunpause", L"tutorialunpause 1"}},
        {L"tutorialexit", {L"tutorialexit"}},
        {L"tutorialmerge", {L"tutorialmerge"}},
        {L"tutorialresupply", {L"tutorialresupply"}},
        {L"tutorialelmara", {L"tutorialelmara Elmara"}},
    };
};

// Each line makes a command that writes a line making a command that writes
// the same line again; a command without arguments writes its name alone.
TEST_F(scriptCatalogue, EveryRegisteredCommandWritesALineThatReadsBackToItself) {
    // Driving the loop from the registered commands is what makes the catalogue complete: a
    // registered name without a row is an error, whereas a row whose name is not registered is
    // simply not visited. When a command is renamed, its key and the first word of its lines have
    // to change with it.
    for (const auto& [name, factory] : Scripts().GetCommands()) {
        // Names and lines are wide strings and gtest messages are narrow, hence the conversion.
        // The trace lasts for one turn of the loop, so a failure below names the command it
        // belongs to.
        SCOPED_TRACE(ToUTF8(name));
        // The lookup uses find because kSamples is const, which rules out operator[], and because
        // a missing row has to be seen as missing instead of being taken for an empty list.
        const auto samples = kSamples.find(name);
        // This has to be an ASSERT, since the next loop dereferences the iterator and end() must
        // not be dereferenced. It returns from the whole test body, so the first command without a
        // row also ends the check of the commands that follow it.
        ASSERT_NE(samples, kSamples.end()) << "a registered command without sample lines";
        // Each line is checked on its own with new command objects. Several lines in a row serve
        // to reach different arguments of one command: for pause, the bare name leaves them all
        // out, "pause true" gives one and "pause false sys" gives two.
        for (const std::wstring& sample : samples->second) {
            // This second trace nests inside the one for the name, so a failure shows both the
            // command and the line as it was typed in the catalogue, before any rewriting.
            SCOPED_TRACE(ToUTF8(sample));
            // The first read takes the line as a person would write it, with options before,
            // between or after the other values. For example, setfaction has -keepcaptor ahead of
            // its values in one line and behind them in another, and both have to make a command.
            auto command = CreateCommand(sample);
            // A null result means the sample did not make a command. The test stops here because
            // the object is dereferenced two lines on.
            ASSERT_NE(command, nullptr);
            // WriteParam appends the arguments to the string it is given and does not put the
            // command's name there, so the line has to start out as the name. Starting from an
            // empty string would leave a line whose first word is an argument, and the read below
            // would look for a command of that name.
            std::wstring written = name;
            // The factory is looked up from the command object, so this also checks that a command
            // made from a line can be traced back to a factory able to describe its arguments.
            // Bind receives a plain pointer: the command stays owned by the local variable and has
            // to outlive the call.
            Scripts().FindCommandFactory(*command)->Bind(command.get())->WriteParam(written);
            // Reading the written line shows whether the writer quoted what needs it. In the
            // sethitpoints line with "west gate" and 12.5, the tag is one token holding a space;
            // written without quotes it would come back as west and gate, and gate would stand
            // where the number belongs. An empty text likewise has to be written as '' to keep its
            // place.
            auto again = CreateCommand(written);
            // The written line is added to the message because the traces show the sample alone,
            // and here it is the writer's text that failed to read.
            ASSERT_NE(again, nullptr) << ToUTF8(written);
            // The second line also starts from the bare name and comes from the second object, so
            // nothing of the first line or the first command can carry over into it.
            std::wstring rewritten = name;
            // The steps are the same as for the first command, factory lookup included. Any
            // difference between the two lines therefore comes from what the second read made of
            // the first written line.
            Scripts().FindCommandFactory(*again)->Bind(again.get())->WriteParam(rewritten);
            // The comparison is with the first written line, not with the sample, because a reader
            // accepts more spellings than the writer uses. A bool may be typed as 0 or off and
            // written as false, and options may change their place. From the first written line
            // on, the text has to stay as it is. EXPECT lets the remaining samples run after a
            // difference.
            EXPECT_EQ(rewritten, written);
            // This holds for samples that are the bare name, such as "mute", "select" or "dump".
            // Here the sample itself says exactly what has to be written, so a stricter check than
            // the round trip is possible.
            if (sample == name) {
                // Arguments left out take their defaults, and the writer must not spell those out.
                // For "pause", the line starts as "pause" and WriteParam has to append nothing,
                // not even a space; a line with the default values added could still pass the
                // comparison above, since it would be rewritten the same way.
                EXPECT_EQ(written, name);
            }
        }
    }
}
