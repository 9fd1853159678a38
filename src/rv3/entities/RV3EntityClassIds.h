#pragma once
// The four-character class ids by which code asks an entity type what it is
// (RV3EntityBaseType::IsA). A type answers its own class's id and those of
// its base type classes; every type answers kRV3ClassUNKN, which also tells
// the entity manager to skip the class check.

#include <cstdint>

#include "rv3/core/RV3Base.h"

inline constexpr uint32_t kRV3ClassUNKN = RV3MakeId("UNKN");  // any class
inline constexpr uint32_t kRV3ClassMESH = RV3MakeId("MESH");
inline constexpr uint32_t kRV3ClassSPRM = RV3MakeId("SPRM");
inline constexpr uint32_t kRV3ClassOBJM = RV3MakeId("OBJM");
inline constexpr uint32_t kRV3ClassCMPM = RV3MakeId("CMPM");
inline constexpr uint32_t kRV3ClassPRIM = RV3MakeId("PRIM");
inline constexpr uint32_t kRV3ClassMORM = RV3MakeId("MORM");
inline constexpr uint32_t kRV3ClassLFTM = RV3MakeId("LFTM");
inline constexpr uint32_t kRV3ClassPSYS = RV3MakeId("PSYS");
inline constexpr uint32_t kRV3ClassTPCH = RV3MakeId("TPCH");
inline constexpr uint32_t kRV3ClassSKEL = RV3MakeId("SKEL");
inline constexpr uint32_t kRV3ClassWIND = RV3MakeId("WIND");
inline constexpr uint32_t kRV3ClassSCNE = RV3MakeId("SCNE");
inline constexpr uint32_t kRV3ClassGUIE = RV3MakeId("GUIE");
inline constexpr uint32_t kRV3ClassGSPR = RV3MakeId("GSPR");
inline constexpr uint32_t kRV3ClassGSPG = RV3MakeId("GSPG");
inline constexpr uint32_t kRV3ClassGBTN = RV3MakeId("GBTN");
inline constexpr uint32_t kRV3ClassGPLO = RV3MakeId("GPLO");
inline constexpr uint32_t kRV3ClassMSBX = RV3MakeId("MSBX");
inline constexpr uint32_t kRV3ClassINBX = RV3MakeId("INBX");
inline constexpr uint32_t kRV3ClassGFRM = RV3MakeId("GFRM");
inline constexpr uint32_t kRV3ClassGSCR = RV3MakeId("GSCR");
inline constexpr uint32_t kRV3ClassGVSC = RV3MakeId("GVSC");
inline constexpr uint32_t kRV3ClassGHSC = RV3MakeId("GHSC");
inline constexpr uint32_t kRV3ClassGINP = RV3MakeId("GINP");
// Tested when device resources are flushed, though no engine type answers it
// (the game's dialogs do).
inline constexpr uint32_t kRV3ClassDLGB = RV3MakeId("DLGB");

// Every id the engine knows, with its text, for listings and diagnostics;
// a base class comes before the classes derived from it.
struct RV3EntityClassIdName {
    uint32_t    id;
    const char* text;
};
inline constexpr RV3EntityClassIdName kRV3EntityClassIdNames[] = {
    {kRV3ClassUNKN, "UNKN"}, {kRV3ClassMESH, "MESH"}, {kRV3ClassSPRM, "SPRM"}, {kRV3ClassOBJM, "OBJM"},
    {kRV3ClassCMPM, "CMPM"}, {kRV3ClassPRIM, "PRIM"}, {kRV3ClassMORM, "MORM"}, {kRV3ClassLFTM, "LFTM"},
    {kRV3ClassPSYS, "PSYS"}, {kRV3ClassTPCH, "TPCH"}, {kRV3ClassSKEL, "SKEL"}, {kRV3ClassWIND, "WIND"},
    {kRV3ClassSCNE, "SCNE"}, {kRV3ClassGUIE, "GUIE"}, {kRV3ClassGSPR, "GSPR"}, {kRV3ClassGSPG, "GSPG"},
    {kRV3ClassGBTN, "GBTN"}, {kRV3ClassGPLO, "GPLO"}, {kRV3ClassMSBX, "MSBX"}, {kRV3ClassINBX, "INBX"},
    {kRV3ClassGFRM, "GFRM"}, {kRV3ClassGSCR, "GSCR"}, {kRV3ClassGVSC, "GVSC"}, {kRV3ClassGHSC, "GHSC"},
    {kRV3ClassGINP, "GINP"}, {kRV3ClassDLGB, "DLGB"},
};
