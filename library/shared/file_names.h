// The names of the files a session reads and writes, as the library forms
// them inside the folders a host gives it. Internal to this project.
#pragma once

#include <string_view>

namespace corvella::files {

// Written in the output folder.
inline constexpr std::string_view kFci = "FCI.txt";
inline constexpr std::string_view kErrors = "erro.txt";
inline constexpr std::string_view kLog = "log.txt";
// The three, in the order the library names them.
inline constexpr std::string_view kOutputs[] = {kFci, kErrors, kLog};

// The reference tables read from the input folder, with the name the
// library's messages give each.
struct ReferenceFile {
    std::string_view name;
    std::string_view shown;
};
inline constexpr ReferenceFile kCfop{"cfop.res", "CFOP.RES"};
inline constexpr ReferenceFile kMunicipio{"municipio.res", "MUNICIPIO.RES"};
inline constexpr ReferenceFile kNcm{"ncm.res", "NCM.RES"};
inline constexpr ReferenceFile kPais{"pais.res", "PAIS.RES"};
// The four, in the order the library looks for them at a session's start.
inline constexpr ReferenceFile kReferences[] = {kCfop, kMunicipio, kNcm, kPais};

}  // namespace corvella::files
