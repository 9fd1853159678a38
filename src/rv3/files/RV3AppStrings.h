#pragma once
// The application's identity texts. The application object holds one record;
// the file manager keeps a pointer to it and reads the company and product
// names each time it builds a per-user or all-users folder, so the record
// must outlive the file manager.

#include <string>

struct RV3AppStrings {
    std::wstring title;
    std::wstring company;
    std::wstring language;
    std::wstring product;
};
