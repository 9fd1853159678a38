#include "platform/posix/KnownFolderPaths.h"

namespace plat::fs {

namespace {

struct KnownFolderRule {
    KnownFolder which;
    const char* overrideVariable;  // taken as given when set
    const char* xdgVariable;       // must be absolute
    const char* homeDefault;       // below $HOME when the XDG variable is unusable
    const char* appended;
};

constexpr KnownFolderRule kRules[] = {
    {KnownFolder::User, "KESTRION_USER_DIR", "XDG_CONFIG_HOME", "/.config", ""},
    {KnownFolder::Common, "KESTRION_COMMON_DIR", "XDG_DATA_HOME", "/.local/share", "/common"},
    {KnownFolder::SavedGames, "KESTRION_SAVES_DIR", "XDG_DATA_HOME", "/.local/share", ""},
    {KnownFolder::Documents, nullptr, nullptr, "/Documents", ""},
};

std::optional<std::string> Variable(const EnvLookup& env, const char* name) {
    if (!name) return std::nullopt;
    const char* value = env(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

}  // namespace

std::optional<std::string> KnownFolderPath(KnownFolder which, const EnvLookup& env) {
    for (const KnownFolderRule& rule : kRules) {
        if (rule.which != which) continue;
        if (auto given = Variable(env, rule.overrideVariable)) return given;
        std::optional<std::string> base = Variable(env, rule.xdgVariable);
        if (base && (*base)[0] != '/') base.reset();
        if (!base) {
            const auto home = Variable(env, "HOME");
            if (!home) return std::nullopt;
            base = *home + rule.homeDefault;
        }
        return *base + rule.appended;
    }
    return std::nullopt;
}

}  // namespace plat::fs
