#pragma once
// The game's own mouse cursor: its position in screen pixels, moved by the
// input axes of the "Cursor" binding and kept on the screen, and the named
// cursor shapes of the cursor registry, each drawn as sprite windows on top
// of the interface. The application holds one from its construction to its
// destruction; the game picks the shape by small cursor ids that start-up
// maps to registry names.
//
// The registry ("resources\data\cursorregistry.xnt", text or binary XML):
//   <anyroot>
//     <cursor name="Normal">          one per named cursor, names unique, case-sensitive,
//                                     at most kMaxCursorNameLength characters
//       <sprite>                      one per layer, drawn in file order; all children optional
//         <rect>0 0 0.5 0.5</rect>    texture left top right bottom (0 0 1 1), or
//                                     <left/> <top/> <right/> <bottom/> elements
//         <offset>0 0</offset>        layer centre from the hot spot in layer units (0 0),
//                                     y down, or <x/> <y/> elements
//         <size>1 1</size>            layer size; 1 unit is 0.05 screen heights (1 1)
//         <rotation>0</rotation>      the layer window's rotation
//       </sprite>
//     </cursor>
//   </anyroot>
// Other elements are ignored; a compact form is taken exactly when the
// element has one child. "resources\data\cursorsprite.xnt" is the GUI sprite
// definition every layer is made from; its texture coordinates are replaced
// per layer.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rv3/core/RV3VRect.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/types/RV3BoundSerializer.h"

class RV3EntityGUISprite;
class RV3EntityGUIWindow;
class RV3EntityGUIWindowType;
class RV3InputHost;
class RV3Shader;

// One layer of a cursor.
struct RV3CursorSprite {
    RV3VRect  rect{0.0f, 0.0f, 1.0f, 1.0f};  // texture coordinates, v down
    RV3Vector offset{0.0f, 0.0f};          // centre from the hot spot, in units of size
    RV3Vector size{1.0f, 1.0f};            // in sprite-scale units
    float     rotation = 0.0f;
};

// A named cursor: its layers, first drawn first; none draws nothing.
struct RV3Cursor {
    std::vector<RV3CursorSprite> sprite;
};

class RV3CursorManager {
public:
    // The ids the game shows cursors by, with the registry name start-up maps to each.
    static constexpr uint32_t kCursorIdCount = 36;
    static const char* const kCursorIdNames[kCursorIdCount];
    // The current cursor before the first SetCursor.
    static constexpr uint32_t kNoCursor = 0xFFFFFFFFu;
    // The longest cursor name a registry may give; a longer one refuses the registry.
    static constexpr std::size_t kMaxCursorNameLength = 256;

    RV3CursorManager();
    // Unregisters the callback and destroys the cursor window's type; the
    // sprite windows go with Shutdown, the cursor window with the root window.
    ~RV3CursorManager();
    RV3CursorManager(const RV3CursorManager&) = delete;
    RV3CursorManager& operator=(const RV3CursorManager&) = delete;

    // Keeps the application and registers the input callback "Cursor".
    void Init(RV3InputHost* app);
    // Destroys the sprite windows; flushes their type once none of its windows is left.
    void Shutdown();

    // Reads the registry (the cursors map, replaced whole), then maps the 36 ids to their names.
    void ReadRegistry(const RV3XMLTree& registry);
    // Makes id show the named cursor (exact name); an unknown name raises.
    void MapCursorName(const std::string& name, uint32_t id);
    // The smallest id showing the named cursor; an unknown or unmapped name raises.
    uint32_t GetCursorIndex(const std::string& name) const;
    std::map<std::string, RV3Cursor>& GetCursors() { return m_cursors; }
    // Whether a registry named any cursor: before one is read, the pointer draws none.
    bool HasCursors() const { return !m_cursors.empty(); }
    const std::vector<RV3Cursor*>& GetIdMap() const { return m_idMap; }

    // Shows cursor id (nothing when it is current); an id no cursor is mapped to raises.
    void SetCursor(uint32_t id);
    uint32_t GetCurrentCursor() const { return m_currentCursor; }
    // Shows or hides one layer's sprite window, or all for layer -1.
    void SetVisible(bool visible, int32_t layer);
    // Replaces the texture rectangle of one layer, or of all for layer -1.
    void SetSpriteTextureRect(const RV3VRect& rect, int32_t layer);
    // One sprite window per layer of the current cursor.
    std::vector<std::unique_ptr<RV3EntityGUISprite>>& GetSpriteWindows() { return m_spriteWindows; }
    // The plain window the sprite windows hang from, owned by the root window; null before the first shape.
    RV3EntityGUIWindow* GetCursorWindow() const { return m_cursorWindow; }

    // The hot spot in screen pixels from the top-left corner.
    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    // The hot spot in clip coordinates (-1..1, y up); (0, 0) without a screen.
    RV3Vector GetClipPosition() const;
    // Moves the hot spot to a clip position; to pixel (0, 0) without a screen.
    void SetClipPosition(const RV3Vector& clip);
    // Moves the hot spot to a pixel position.
    void SetPixelPosition(const RV3Vector& pixels);
    // Moves by delta pixels, y up.
    void MoveBy(const RV3Vector& delta);
    // Moves the hot spot to where the system pointer stands in the game window's client area of
    // that size (the screen's pixels may differ from the client's in full screen); a pointer
    // outside the area, or an area of no size, puts it in the middle of the screen.
    void PlaceAtWindowPoint(int32_t x, int32_t y, uint32_t clientWidth, uint32_t clientHeight);
    // The handler of "Cursor": axis ids 1 down, 2 up, 3 left, 4 right; others raise.
    void OnCursorAxis(const RV3InputAxis& axis, float value);
    // How far the cursor was pushed past the screen edges this frame, in clip units.
    RV3Vector GetEdgeOverflow() const;
    // The same in pixels, negative left or up; the frame resets it.
    float GetEdgeOverflowX() const { return m_edgeOverflowX; }
    float GetEdgeOverflowY() const { return m_edgeOverflowY; }
    void SetEdgeOverflow(float x, float y) {
        m_edgeOverflowX = x;
        m_edgeOverflowY = y;
    }
    // While set, the position stays on the screen and the excess goes to the edge overflow.
    bool GetClampToScreen() const { return m_clampToScreen; }
    void SetClampToScreen(bool clamp) { m_clampToScreen = clamp; }
    float GetSpriteScale() const { return m_spriteScale; }

    // Keeps the position on the screen and places the sprite windows on the hot spot.
    void UpdateSprites();
    // Builds missing quads, then thinks each sprite window.
    void Think(float frameMs);
    // Draws each sprite window, first layer first, with identity view and projection.
    void Draw();

    RV3InputHost* GetApp() const { return m_app; }

private:
    // Makes sprite windows until there is one per layer of cursor.
    void MakeSpriteWindows(const RV3Cursor& cursor);
    // The cursor window (and its type) under the root window, made once.
    void MakeCursorWindow();
    // Points layer i's window at its layer: texture, rotation, quad offset.
    void ApplyLayer(RV3EntityGUISprite& window, const RV3CursorSprite& layer);
    // The shared interface shader the layers' quads are built for.
    RV3Shader* GUIShader();
    // Keeps the position on the screen of width w and height h, collecting the excess.
    void ClampToScreen(float w, float h);

    std::vector<std::pair<std::string, std::string>> m_spriteTypeNames;  // grows only
    std::map<std::string, RV3Cursor>                 m_cursors;
    std::vector<RV3Cursor*>                          m_idMap;  // into m_cursors; gaps null
    std::vector<std::unique_ptr<RV3EntityGUISprite>> m_spriteWindows;
    float                                            m_x = 0.0f;
    float                                            m_y = 0.0f;
    float                                            m_edgeOverflowX = 0.0f;
    float                                            m_edgeOverflowY = 0.0f;
    RV3InputHost*                                    m_app = nullptr;  // not owned
    bool                                             m_clampToScreen = true;
    float                                            m_spriteScale = 0.05f;
    std::unique_ptr<RV3EntityGUIWindowType>          m_cursorWindowType;
    RV3EntityGUIWindow*                              m_cursorWindow = nullptr;  // owned by the root window
    uint32_t                                         m_currentCursor = kNoCursor;
    RV3Shader*                                       m_guiShader = nullptr;  // the shader manager's
    RV3InputCallbackHandle                           m_callback;
};

template <>
class RV3BoundSerializer<RV3CursorSprite> : public RV3BoundSerializerBase<RV3CursorSprite> {
public:
    using RV3BoundSerializerBase<RV3CursorSprite>::RV3BoundSerializerBase;
    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

template <>
class RV3BoundSerializer<RV3Cursor> : public RV3BoundSerializerBase<RV3Cursor> {
public:
    using RV3BoundSerializerBase<RV3Cursor>::RV3BoundSerializerBase;
    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

// The registry: one "cursor" element per named cursor, keyed by its "name" attribute.
template <>
class RV3BoundSerializer<RV3CursorManager> : public RV3BoundSerializerBase<RV3CursorManager> {
public:
    using RV3BoundSerializerBase<RV3CursorManager>::RV3BoundSerializerBase;
    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

extern template class RV3BoundSerializerBase<RV3CursorSprite>;
extern template class RV3BoundSerializerBase<RV3Cursor>;
extern template class RV3BoundSerializerBase<RV3CursorManager>;
