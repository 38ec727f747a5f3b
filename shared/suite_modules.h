// The module libraries the shell loads before every operation, in load order:
// this library's own file first, then the suite's 53. The list belongs to the
// suite's installation; "vornsuite.dll" is the stand-in suite's module (on POSIX
// the runtime finds it as libvornsuite.so).
#pragma once

#include <array>
#include <string_view>

namespace zivuder {

inline constexpr std::array<std::string_view, 54> kModuleLibraries = {
    "Zivuder.dll",  "vornsuite.dll", "VornBase.dll", "VornSesion.dll", "VornMsg.dll",  "VornTrx.dll",  "VornBtr.dll",
    "OCLIA01.dll",  "OCLIA12.dll",   "OCREA01.dll",  "OCREA03.dll",    "OCREA38.dll",  "OCREA42.dll",  "OCREA58.dll",
    "OCREA64.dll",  "OCREA378.dll",  "OPERA01.dll",  "OPERA84.dll",    "OPERA85.dll",  "OPERA86.dll",  "OPERT01.dll",
    "OITFA03.dll",  "SCONA05.dll",   "FCONA15.dll",  "OCRER111.dll",   "OCRER112.dll", "OCRER596.dll", "OCRER597.dll",
    "OCRER714.dll", "OCRER715.dll",  "OCRER881.dll", "OLAVR02.dll",    "SCONR31.dll",  "SCONR53.dll",  "SCONR136.dll",
    "TRANSAC.dll",  "VornCli.dll",   "VornCre.dll",  "VornCaj.dll",    "VornCon.dll",  "VornFec.dll",  "VornImp.dll",
    "VornInt.dll",  "VornLog.dll",   "VornMon.dll",  "VornOpe.dll",    "VornPar.dll",  "VornPre.dll",  "VornRef.dll",
    "VornSeg.dll",  "VornTab.dll",   "VornUsu.dll",  "VornVal.dll",    "VornUtil.dll",
};

// The suite's 53, without this library's own file, in the same order.
inline constexpr std::size_t kSuiteModuleCount = kModuleLibraries.size() - 1;
inline constexpr const std::string_view* suite_modules_begin() { return kModuleLibraries.data() + 1; }

// Loads the suite's 53 by file name; the outcome of each load is not examined.
void load_suite_modules();

}  // namespace zivuder
