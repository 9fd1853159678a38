# who owns what, skills, selection, generals, and the units' debugging
disbandbrigade selected
disbandbrigade
setfaction 12 Sparta
setfaction -keepcaptor 12 SPARTA
setfaction athens sparta -wholefaction
setfaction 12
capture 12 athens
capture 12
setskills -initiative 7
setskills -relative -heroics -3
setskills -subclass general -faction sparta
setskills -brigade 12 -initiative 1
select
select -id 0
select -tag a -id 5
select -tag a -add
select -id x
addgeneral cmdgeneral -initiative 1 -logistics 2 -heroics 0 -engineering 3
addgeneral cmdgeneral -initiative 1 -logistics 2 -heroics 0
addgeneral -name A cmdgeneral -initiative 1 -logistics 2 -heroics 0 -engineering 3
expandunit scouts
expandunit
unitaction scouts Dance
unitaction scouts Dance jig
unitaction scouts Jump
listactions hoplite
listactions hoplite Routing
listactions hoplite slave
debugaction
debugaction unit 812 Walk
debugaction Walk Stop
debugaction Walk stride Stop halt
debugaction Walk '' halt
debugaction 812
debugaction unit x
debugunitstance combat
debugunitstance Combat
debugunitstance
debugbrigadeformation 17
debugbrigadeformation
debugbrigadegoal scouts
debugbrigadegoal 4294967296
