#include "common/lib/UserDialogs.h"

#include <cstdio>

namespace {
TUserDialogs GDefaultDialogs;
TUserDialogs* GDialogs = nullptr;
} // namespace

void TUserDialogs::ShowInformation(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

void TUserDialogs::ShowError(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

bool TUserDialogs::AskYesNo(const std::string& text) {
    return false;
}

bool TUserDialogs::InputText(const std::string&, const std::string&, int, std::string&) {
    return false;
}

TUserDialogs& UserDialogs() {
    return GDialogs ? *GDialogs : GDefaultDialogs;
}

void SetUserDialogs(TUserDialogs* dialogs) {
    GDialogs = dialogs;
}
