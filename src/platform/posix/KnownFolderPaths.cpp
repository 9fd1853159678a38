#include "platform/posix/KnownFolderPaths.h"

namespace plat::fs {

namespace {

struct KnownFolderRule {
    KnownFolder which;
    const char* overrideVariable;  // taken as given when set
    // Instead of the home default, when set: the folder goes below it (with appended), so that a
    // run told where the player's files go writes none of its own into the home folder.
    const char* followVariable;
    const char* xdgVariable;       // must be absolute
    const char* homeDefault;       // below $HOME when the XDG variable is unusable
    const char* appended;
};

constexpr KnownFolderRule kRules[] = {
    {KnownFolder::User, "KESTRION_USER_DIR", nullptr, "XDG_CONFIG_HOME", "/.config", ""},
    {KnownFolder::Common, "KESTRION_COMMON_DIR", "KESTRION_USER_DIR", "XDG_DATA_HOME", "/.local/share", "/common"},
    {KnownFolder::SavedGames, "KESTRION_SAVES_DIR", nullptr, "XDG_DATA_HOME", "/.local/share", ""},
    {KnownFolder::Documents, nullptr, nullptr, nullptr, "/Documents", ""},
};

std::optional<std::string> Variable(const EnvLookup& env, const char* name) {
    if (!name) return std::nullopt;
    const char* value = env(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

// HOME is unset by the time this is asked; the XDG variable may be set but relative.
std::string UnsetText(const KnownFolderRule& rule, bool xdgSet) {
    if (!rule.xdgVariable) return "HOME is not set";
    if (xdgSet) return std::string("HOME is not set and ") + rule.xdgVariable + " is not an absolute path";
    return std::string("neither ") + rule.xdgVariable + " nor HOME is set";
}

}  // namespace

std::optional<std::string> KnownFolderPath(KnownFolder which, const EnvLookup& env, std::string* unset) {
    for (const KnownFolderRule& rule : kRules) {
        if (rule.which != which) continue;
        if (auto given = Variable(env, rule.overrideVariable)) return given;
        const std::optional<std::string> xdg = Variable(env, rule.xdgVariable);
        std::optional<std::string> base = xdg;
        if (base && (*base)[0] != '/') base.reset();
        if (!base) base = Variable(env, rule.followVariable);
        if (!base) {
            const auto home = Variable(env, "HOME");
            if (!home) {
                if (unset) *unset = UnsetText(rule, xdg.has_value());
                return std::nullopt;
            }
            base = *home + rule.homeDefault;
        }
        return *base + rule.appended;
    }
    return std::nullopt;
}

}  // namespace plat::fs
