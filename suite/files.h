// Names of the stand-in suite's store files: one per record routine, plus the
// integration file of the record manager's entry and the suite's settings. These
// are the table names in the SQLite backend.
#pragma once

#include <string_view>

namespace zivuder::suite::files {

inline constexpr std::string_view clients = "clients";                              // OCLIA01
inline constexpr std::string_view client_supplements = "client_supplements";        // OCLIA12
inline constexpr std::string_view loans = "loans";                                  // OCREA38
inline constexpr std::string_view references = "references";                        // OCREA378
inline constexpr std::string_view credit_products = "credit_products";              // OCREA03
inline constexpr std::string_view operation_codes = "operation_codes";              // OPERA01
inline constexpr std::string_view channel_parameters_85 = "channel_parameters_85";  // Opera85
inline constexpr std::string_view channel_parameters_86 = "channel_parameters_86";  // Opera86
inline constexpr std::string_view checks = "checks";                                // SCONA05
inline constexpr std::string_view currencies = "currencies";                        // FCONA15
inline constexpr std::string_view tax_parameters = "tax_parameters";                // OITFA03
inline constexpr std::string_view loan_items = "loan_items";                        // OCREA42
inline constexpr std::string_view item_types = "item_types";                        // OCREA01
inline constexpr std::string_view movements = "movements";                          // OCREA58
inline constexpr std::string_view journal = "journal";                              // OPERA84
inline constexpr std::string_view integration = "integration";                      // _BTRV
inline constexpr std::string_view settings = "settings";                            // sconr136

}  // namespace zivuder::suite::files
