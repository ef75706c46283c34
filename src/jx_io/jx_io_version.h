// Version texts of the jx_io module, as its version record lists them and
// as file headers that name their writer quote them.
#pragma once

constexpr const char* JX_IO_VERSION_NUMBER = "5.35.2";
constexpr const char* JX_IO_VERSION_DATE = "07/08/25 @ 01:37AM";
