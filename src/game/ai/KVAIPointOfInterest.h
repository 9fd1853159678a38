#pragma once
// Something an AI goal reasons about: a commandable object or a bare map
// position. Its goal's list owns it; others hold it by tracked reference,
// which reads as not valid once the goal drops it. Declared here is the
// type that such references name; its fields come with the AI.

class KVAIPointOfInterest {};
