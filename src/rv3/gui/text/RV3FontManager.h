#pragma once
// The font registry: the font families and the font faces they open. The
// application holds one from its construction to its destruction; families,
// faces and glyphs come with the text renderer.

class RV3App;

class RV3FontManager {
public:
    // A registry of the application (not owned) with no faces and no families.
    explicit RV3FontManager(RV3App* app) : m_app(app) {}
    RV3FontManager(const RV3FontManager&) = delete;
    RV3FontManager& operator=(const RV3FontManager&) = delete;

    RV3App* GetApp() const { return m_app; }

private:
    RV3App* m_app;  // not owned
};
