/*
 * Keeps the named cursors read from a registry, maps numeric ids to them and shows the current one
 * as a stack of sprite windows that follows the pointer. ReadRegistry has to fill the id map
 * before SetCursor can pick a cursor; SetCursor then fits the window list to the cursor's layers,
 * and Think and Draw run those windows directly. The position is held in screen pixels with y
 * downwards. Whatever moves it ends in UpdateSprites, which clamps it if asked and centres each
 * layer on it.
 */
#include "rv3/input/RV3CursorManager.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/3d/mesh/RV3EntitySpriteMesh.h"
#include "rv3/3d/mesh/RV3EntitySpriteMeshType.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManagerServices.h"
#include "rv3/files/RV3File.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/files/RV3FileReference.h"
#include "rv3/gui/RV3EntityGUIElementType.h"
#include "rv3/gui/RV3EntityGUISprite.h"
#include "rv3/gui/RV3EntityGUIWindowType.h"
#include "rv3/gui/RV3RootWindow.h"
#include "rv3/input/RV3InputHost.h"
#include "rv3/resources/RV3ScreenResource.h"
#include "rv3/types/RV3BoundSerializerString.h"
#include "rv3/types/RV3BoundSerializerVector.h"
#include "rv3/types/RV3SznContainer.h"
#include "rv3/types/RV3SznMap.h"
#include "rv3/xml/RV3XMLTree.h"

template class RV3BoundSerializerBase<RV3CursorSprite>;
template class RV3BoundSerializerBase<RV3Cursor>;
template class RV3BoundSerializerBase<RV3CursorManager>;

namespace {

constexpr uint32_t kInvalidAxisId = 39;
constexpr const char* kSpriteFile = "resources\\data\\cursorsprite.xnt";

// Closes the file before the pointer frees it, also when a failed parse throws.
struct ClosingFile {
    std::unique_ptr<RV3File> file;
    ~ClosingFile() {
        if (file) file->Close();
    }
};

// The sprite definition, read at most once per SetCursor and only when a new layer type is needed.
class SpriteDefinition {
public:
    explicit SpriteDefinition(RV3InputHost& app) : m_app(app) {}

    RV3ConfigNode& Get() {
        if (m_node) return *m_node;
        RV3FileManager* files = m_app.GetFileManager();
        const ClosingFile opened{
            files ? files->Open(RV3FileReference(std::string(kSpriteFile)), RV3_FILE_READ | RV3_FILE_BINARY) : nullptr};
        auto node = std::make_unique<RV3ConfigNode>(&m_app, std::string(), 0);
        // A missing file manager, a file that does not open and a failed parse all end in this
        // exception. The node is stored only afterwards, so a failure leaves nothing half-read
        // behind and a later call tries again.
        if (!opened.file || node->ParseStream(opened.file.get(), "entity", 0, kSpriteFile) != 1)
            RV3_THROW(RV3Exception, std::wstring(L"Error loading cursor sprite entity."), "RV3CursorManager.cpp");
        m_node = std::move(node);
        return *m_node;
    }

private:
    RV3InputHost&                  m_app;
    std::unique_ptr<RV3ConfigNode> m_node;
};

// Null for a window without a mesh, so callers have to test the result.
RV3EntitySpriteMeshType* MeshTypeOf(const RV3EntityGUISprite& window) {
    RV3EntitySpriteMesh* mesh = window.GetMesh();
    return mesh ? mesh->GetSpriteType() : nullptr;
}

// Keeps a coordinate in 0 .. extent - 1, adding what lay beyond to overflow.
void ClampToEdge(float& value, float& overflow, float extent) {
    // With extent 800, a value of -3 becomes 0 and adds -3, while 803 becomes 799 and adds 4. The
    // overflow is summed over calls, not replaced.
    if (value < 0.0f) {
        overflow += value;
        value = 0.0f;
    } else if (value >= extent) {
        overflow += value - extent + 1.0f;
        value = extent - 1.0f;
    }
}

}  // namespace

// The position in this table is the cursor id: "Normal" is 0 and "Star" is 2. ReadRegistry maps
// them by index, so reordering the names changes which cursor an id shows.
const char* const RV3CursorManager::kCursorIdNames[kCursorIdCount] = {
    "Normal",      "Disabled",   "Star",        "Attack",       "Dismantle",     "Throw",
    "Connect",     "Illegal",    "Rotate",      "OpenHand",     "ClosedHand",    "MoveBrigade",
    "ResizeBrigade", "RotateBrigade", "Exit",   "Enter",        "BoardShip",     "ExitShip",
    "RoughWater",  "Build",      "TradeRoute",  "ChangeHome",   "Move",          "Pickup",
    "Drop",        "Burn",       "Extinguish",  "PanUp",        "PanUpRight",    "PanRight",
    "PanDownRight", "PanDown",   "PanDownLeft", "PanLeft",      "PanUpLeft",     "None",
};

RV3CursorManager::RV3CursorManager() = default;

RV3CursorManager::~RV3CursorManager() = default;

void RV3CursorManager::Shutdown() {
    // The type is reached through a window, so it is fetched before the windows go. Its instance
    // count is read after they are destroyed, so that resources are flushed only when no other
    // instance uses them.
    RV3EntityBaseType* type = m_spriteWindows.empty() ? nullptr : m_spriteWindows.front()->GetType();
    m_spriteWindows.clear();
    if (type && type->GetInstanceCount() <= 0) type->FlushResources();
}

// A null app is stored and no callback is registered; the methods that need a screen or a manager
// test for it.
void RV3CursorManager::Init(RV3InputHost* app) {
    m_app = app;
    if (!app) return;
    RV3InputCallbackSpec spec;
    // The handler holds a bare this, so it is good only while the manager lives at this address.
    spec.SetHandler3([this](const RV3InputCallbackBinding&, RV3InputCallbackSpec&, const RV3InputAxis& axis,
                            float value) { OnCursorAxis(axis, value); });
    m_callback.Register(&app->GetInputManager(), L"Cursor", spec);
}

// The id map points into the cursors map, which reading replaces.
void RV3CursorManager::ReadRegistry(const RV3XMLTree& registry) {
    m_idMap.clear();
    // Without this, SetCursor with the id shown before would return early and the newly read
    // layers would not be applied.
    m_currentCursor = kNoCursor;
    MakeBoundSerializer(this).ReadXMLNotify(registry);
    // Every name in the table must be in the registry, as MapCursorName throws for the first one
    // missing.
    for (uint32_t id = 0; id < kCursorIdCount; ++id) MapCursorName(kCursorIdNames[id], id);
}

void RV3CursorManager::MapCursorName(const std::string& name, uint32_t id) {
    const auto it = m_cursors.find(name);
    if (it == m_cursors.end())
        RV3_THROW(RV3Exception, "Could not find cursor named '" + name + "'", "RV3CursorManager.cpp");
    // Ids skipped by the growth stay null, which SetCursor and UpdateSprites treat as unmapped.
    // Mapping an id again replaces its cursor, and several ids may share one.
    if (id >= m_idMap.size()) m_idMap.resize(static_cast<size_t>(id) + 1, nullptr);
    m_idMap[id] = &it->second;
}

uint32_t RV3CursorManager::GetCursorIndex(const std::string& name) const {
    const auto it = m_cursors.find(name);
    if (it == m_cursors.end())
        RV3_THROW(RV3Exception, "Cursor named '" + name + "' not found.", "RV3CursorManager.cpp");
    // Compares addresses, not names, and returns the lowest id if several share the cursor. A
    // cursor that exists but has no id is an error of its own.
    for (size_t id = 0; id < m_idMap.size(); ++id)
        if (m_idMap[id] == &it->second) return static_cast<uint32_t>(id);
    RV3_THROW(RV3Exception, "Cursor named '" + name + "' does not have a mapping.", "RV3CursorManager.cpp");
}

RV3Vector RV3CursorManager::GetClipPosition() const {
    const RV3ScreenResource* screen = m_app ? m_app->GetPrimaryScreen() : nullptr;
    if (!screen) return RV3Vector(0.0f, 0.0f);
    RV3Vector clip;
    // The fraction of the pixel position is dropped before the conversion.
    screen->PixelToClip(static_cast<int32_t>(m_x), static_cast<int32_t>(m_y), clip.x, clip.y);
    return clip;
}

void RV3CursorManager::SetClipPosition(const RV3Vector& clip) {
    int32_t x = 0;
    int32_t y = 0;
    // Without a screen there is nothing to convert with, and the cursor goes to pixel 0, 0.
    if (const RV3ScreenResource* screen = m_app ? m_app->GetPrimaryScreen() : nullptr)
        screen->ClipToPixel(clip.x, clip.y, x, y);
    m_x = static_cast<float>(x);
    m_y = static_cast<float>(y);
    UpdateSprites();
}

void RV3CursorManager::SetPixelPosition(const RV3Vector& pixels) {
    m_x = pixels.x;
    m_y = pixels.y;
    UpdateSprites();
}

void RV3CursorManager::MoveBy(const RV3Vector& delta) {
    m_x += delta.x;
    // The delta's y points up and the pixel y down: a delta of 5 takes y from 100 to 95.
    m_y -= delta.y;
    UpdateSprites();
}

// Scales a point of the window's client area to screen pixels: x 100 in a client 800 wide becomes
// 200 on a screen 1600 wide. Without a screen the client size stands in for it, which leaves the
// point where it is.
void RV3CursorManager::PlaceAtWindowPoint(int32_t x, int32_t y, uint32_t clientWidth, uint32_t clientHeight) {
    const RV3ScreenResource* screen = m_app ? m_app->GetPrimaryScreen() : nullptr;
    const auto width = static_cast<float>(screen ? screen->GetWidth() : clientWidth);
    const auto height = static_cast<float>(screen ? screen->GetHeight() : clientHeight);
    // The signs are tested before the casts, as a negative value would turn into a huge unsigned
    // one. A client area of size 0 contains no point, so the divisions below cannot meet a zero.
    const bool inside = x >= 0 && y >= 0 && static_cast<uint32_t>(x) < clientWidth && static_cast<uint32_t>(y) < clientHeight;
    if (!inside) {
        SetPixelPosition(RV3Vector(std::floor(width / 2.0f), std::floor(height / 2.0f)));
        return;
    }
    SetPixelPosition(RV3Vector(std::floor(static_cast<float>(x) * width / static_cast<float>(clientWidth)),
                               std::floor(static_cast<float>(y) * height / static_cast<float>(clientHeight))));
}

// Axis ids 1 to 4 move the pointer down, up, left and right by value. Another id throws before the
// sprites or the motion count are touched.
void RV3CursorManager::OnCursorAxis(const RV3InputAxis& axis, float value) {
    switch (axis.axisId) {
    case 1: m_y += value; break;
    case 2: m_y -= value; break;
    case 3: m_x -= value; break;
    case 4: m_x += value; break;
    default: {
        std::wstring message = LanguageEntryText(GetLanguage(kLanguageRV3).GetString(kInvalidAxisId));
        ReplaceAll(message, L"%NUM%", std::to_wstring(axis.axisId));
        RV3_THROW(RV3Exception, message, "RV3CursorManager.cpp");
    }
    }
    UpdateSprites();
    // The raw value is passed on, not the distance moved, so motion that the clamp cut off is
    // included.
    if (m_app) m_app->GetInputManager().AddCursorMotion(value, 0.002f);
}

RV3Vector RV3CursorManager::GetEdgeOverflow() const {
    const RV3ScreenResource* screen = m_app ? m_app->GetPrimaryScreen() : nullptr;
    // No overflow is answered at once, as the conversion below need not return an exact zero.
    if ((m_edgeOverflowX == 0.0f && m_edgeOverflowY == 0.0f) || !screen) return RV3Vector(0.0f, 0.0f);
    const auto w = static_cast<float>(screen->GetWidth());
    const auto h = static_cast<float>(screen->GetHeight());
    RV3Vector clip;
    // Treats the overflow as an offset from the screen's centre, so the converted point gives the
    // direction and strength of the push: 40 on an 800 wide screen is converted as pixel 440.
    screen->PixelToClip(static_cast<int32_t>(m_edgeOverflowX + w / 2.0f), static_cast<int32_t>(m_edgeOverflowY + h / 2.0f),
                        clip.x, clip.y);
    // An axis without overflow may still convert to a small remainder, for the centre of an odd
    // size is cut to a whole pixel: 801 / 2 gives 400. Zeroing it prevents a sideways drift.
    if (m_edgeOverflowX == 0.0f) clip.x = 0.0f;
    if (m_edgeOverflowY == 0.0f) clip.y = 0.0f;
    return clip;
}

// y first, then x, as the overflow of each is collected.
void RV3CursorManager::ClampToScreen(float w, float h) {
    ClampToEdge(m_y, m_edgeOverflowY, h);
    ClampToEdge(m_x, m_edgeOverflowX, w);
}

void RV3CursorManager::UpdateSprites() {
    // Leaving here skips the clamp too, so a position set before a cursor is chosen is kept as
    // given until SetCursor calls this method.
    if (m_currentCursor >= m_idMap.size() || !m_idMap[m_currentCursor] || !m_app || !m_app->HasDisplay()) return;
    const RV3ScreenResource* screen = m_app->GetPrimaryScreen();
    if (!screen) return;
    // Must come before the conversion, so that the sprites are placed at the clamped position.
    if (m_clampToScreen) ClampToScreen(static_cast<float>(screen->GetWidth()), static_cast<float>(screen->GetHeight()));
    const RV3Cursor& cursor = *m_idMap[m_currentCursor];
    RV3Vector clip;
    screen->PixelToClip(static_cast<int32_t>(m_x), static_cast<int32_t>(m_y), clip.x, clip.y);
    // Stops at the shorter of the two lists.
    for (size_t i = 0; i < m_spriteWindows.size() && i < cursor.sprite.size(); ++i) {
        RV3EntityGUISprite& window = *m_spriteWindows[i];
        RV3Vector local = clip;
        // Layers without a parent use the clip position as it is.
        if (const RV3EntityGUIWindow* parent = window.GetParent()) parent->ScreenToLocal(local, clip);
        const float w = cursor.sprite[i].size.x * m_spriteScale;
        const float h = cursor.sprite[i].size.y * m_spriteScale;
        // The rectangle is given by its corner, so half the size is taken off to centre it: a
        // width of 0.1 at 0.5 starts at 0.45.
        window.SetRect(local.x - w / 2.0f, local.y - h / 2.0f, w, h);
    }
}

// The element names must match those ReadXML compares, or a written sprite would not read back.
void RV3BoundSerializer<RV3CursorSprite>::WriteXML(RV3XMLTree& tree) {
    MakeBoundSerializer(&m_value->rect).WriteElementNotify(L"rect", tree);
    MakeBoundSerializer(&m_value->offset).WriteElementNotify(L"offset", tree);
    MakeBoundSerializer(&m_value->size).WriteElementNotify(L"size", tree);
    MakeBoundSerializer(&m_value->rotation).WriteElementNotify(L"rotation", tree);
}

// Every element of a field's name is read in turn, so the last one wins.
void RV3BoundSerializer<RV3CursorSprite>::ReadXML(const RV3XMLTree& tree) {
    // Data nodes and elements of other names are passed over, and a field whose element is absent
    // keeps the value it had.
    for (const RV3XMLElement* child : tree.GetChildren()) {
        const RV3XMLTree* element = child->AsTree();
        if (!element) continue;
        const std::wstring& name = element->GetName();
        if (name == L"rect") MakeBoundSerializer(&m_value->rect).ReadXMLNotify(*element);
        else if (name == L"offset") MakeBoundSerializer(&m_value->offset).ReadXMLNotify(*element);
        else if (name == L"size") MakeBoundSerializer(&m_value->size).ReadXMLNotify(*element);
        else if (name == L"rotation") MakeBoundSerializer(&m_value->rotation).ReadXMLNotify(*element);
    }
}

void RV3BoundSerializer<RV3Cursor>::WriteXML(RV3XMLTree& tree) {
    RV3SznContainer layers(&m_value->sprite);
    MakeBoundSerializer(&layers).WriteElementNotify(L"sprite", tree);
}

void RV3BoundSerializer<RV3Cursor>::ReadXML(const RV3XMLTree& tree) {
    RV3SznContainer layers(&m_value->sprite);
    MakeBoundSerializer(&layers).ReadElementNotify(L"sprite", tree);
}

void RV3BoundSerializer<RV3CursorManager>::WriteXML(RV3XMLTree& tree) {
    // The adapter writes the map through a pointer, each cursor as an element that carries its key
    // in the name attribute.
    RV3SznMap cursors(&m_value->GetCursors(), L"name");
    MakeBoundSerializer(&cursors).WriteElementNotify(L"cursor", tree);
}

void RV3BoundSerializer<RV3CursorManager>::ReadXML(const RV3XMLTree& tree) {
    // Measured before any name is copied out of the document.
    for (const RV3XMLElement* child : tree.GetChildren()) {
        const RV3XMLTree* element = child->AsTree();
        if (!element || element->GetName() != L"cursor") continue;
        // A cursor without a name passes this check. For one that is too long, the reported size
        // is capped so that it fits the int of the message.
        const RV3XMLDataAny* name = element->FindAttribute(L"name");
        if (name && name->GetString().Get().size() > RV3CursorManager::kMaxCursorNameLength)
            RV3_THROW(RV3Exception,
                      FormatWString(L"A cursor name may hold at most %d characters; one holds %d.",
                                    static_cast<int>(RV3CursorManager::kMaxCursorNameLength),
                                    static_cast<int>(std::min<std::size_t>(name->GetString().Get().size(), INT32_MAX))),
                      "RV3CursorManager.cpp");
    }
    RV3SznMap cursors(&m_value->GetCursors(), L"name");
    MakeBoundSerializer(&cursors).ReadElementNotify(L"cursor", tree);
}

// The new id is stored only after the layers are set up. If a step throws, the old id stays
// current, and asking for the new one again is not taken for a repeat.
void RV3CursorManager::SetCursor(uint32_t id) {
    if (id == m_currentCursor) return;
    if (id >= m_idMap.size() || !m_idMap[id])
        RV3_THROW(RV3Exception, "No cursor is mapped to cursor id " + std::to_string(id) + ".", "RV3CursorManager.cpp");
    // Windows are reused from cursor to cursor: going from three layers to one drops the last two
    // and refits the first.
    const RV3Cursor& cursor = *m_idMap[id];
    while (m_spriteWindows.size() > cursor.sprite.size()) m_spriteWindows.pop_back();
    MakeSpriteWindows(cursor);
    // Has to come before the layers are applied, because ApplyLayer makes this window their
    // parent.
    MakeCursorWindow();
    for (size_t i = 0; i < cursor.sprite.size(); ++i) ApplyLayer(*m_spriteWindows[i], cursor.sprite[i]);
    m_currentCursor = id;
    // Reads m_currentCursor, so it has to follow the assignment.
    UpdateSprites();
}

void RV3CursorManager::MakeSpriteWindows(const RV3Cursor& cursor) {
    if (m_spriteWindows.size() >= cursor.sprite.size()) return;
    RV3EntityManagerServices* entities = m_app ? m_app->GetEntityManager() : nullptr;
    if (!entities) return;
    SpriteDefinition definition(*m_app);
    while (m_spriteWindows.size() < cursor.sprite.size()) {
        const size_t n = m_spriteWindows.size();
        // Type names are kept by layer position and outlive the windows. If a cursor with one
        // layer follows one with three, the next with three builds its windows from the stored
        // names without loading the definition again.
        if (m_spriteTypeNames.size() < n + 1) {
            const RV3EntityTypeKey* key = entities->LoadEntityType(&definition.Get(), true);
            if (!key)
                RV3_THROW(RV3Exception, std::wstring(L"Sprite not found in cursor entity."), "RV3CursorManager.cpp");
            m_spriteTypeNames.emplace_back(key->className, key->typeName);
        }
        const auto& [className, typeName] = m_spriteTypeNames[n];
        std::unique_ptr<RV3EntityBase> made = entities->CreateEntity(className, typeName, kRV3ClassGSPR);
        auto* sprite = dynamic_cast<RV3EntityGUISprite*>(made.get());
        // An entity of another kind is still owned by made here and is destroyed as the exception
        // leaves.
        if (!sprite) RV3_THROW(RV3Exception, std::wstring(L"Sprite not found in cursor entity."), "RV3CursorManager.cpp");
        (void)made.release();
        m_spriteWindows.emplace_back(sprite);
    }
}

void RV3CursorManager::MakeCursorWindow() {
    if (!m_cursorWindowType) m_cursorWindowType = std::make_unique<RV3EntityGUIWindowType>(m_app, nullptr);
    // The root window owns the cursor window and this class keeps a bare pointer. Without a root
    // the pointer stays null, the layers get no parent, and the next change of cursor tries again.
    if (m_cursorWindow) return;
    RV3RootWindow* root = m_app ? m_app->GetRootWindow() : nullptr;
    if (!root) return;
    auto window = std::make_unique<RV3EntityGUIWindow>(m_cursorWindowType.get());
    // Taken before the move below empties the owning pointer.
    RV3EntityGUIWindow* made = window.get();
    root->AddChild(std::move(window), "Cursor", 0.0f);
    made->SetDisabled(true);
    m_cursorWindow = made;
}

// A size component of 0 gives an empty window that draws nothing; its quad
// offset is then 0 rather than a division by zero.
void RV3CursorManager::ApplyLayer(RV3EntityGUISprite& window, const RV3CursorSprite& layer) {
    // The cursor window is the layers' parent for coordinates only: the cursor
    // manager thinks and draws them itself, so they stay out of its child list.
    static_cast<RV3GUIWindowHierarchy&>(window).SetParent(m_cursorWindow);
    RV3EntitySpriteMeshType* mesh = MeshTypeOf(window);
    if (mesh) {
        // The texture rectangle belongs to the mesh's type, not to the window, so windows that
        // shared a type would also share the rectangle.
        mesh->SetVector2Property(RV3EntitySpriteMeshType::kPropertyTexCoordStart, layer.rect.left, layer.rect.top);
        mesh->SetVector2Property(RV3EntitySpriteMeshType::kPropertyTexCoordEnd, layer.rect.right, layer.rect.bottom);
    }
    window.SetRotation(layer.rotation);
    // The quad offset is a fraction of the layer's size: an offset of 4 on a size of 32 gives
    // 0.125.
    if (mesh)
        mesh->SetQuadOffset(layer.size.x != 0.0f ? layer.offset.x / layer.size.x : 0.0f,
                            layer.size.y != 0.0f ? layer.offset.y / layer.size.y : 0.0f);
    window.Init();
    // Comes after the properties are set. The first argument is true here and in
    // SetSpriteTextureRect, where they have just changed, and false in the per-frame Think.
    if (mesh) mesh->CacheResources(true, GUIShader());
}

// Looked up once: the shader manager keeps its shaders for its whole life.
RV3Shader* RV3CursorManager::GUIShader() {
    // A shader that is not found leaves the pointer null, so the search is repeated on the next
    // call.
    if (!m_guiShader)
        if (RV3ShaderManager* shaders = m_app ? m_app->GetShaderManager() : nullptr)
            m_guiShader = shaders->FindShader(RV3EntityGUIElementType::kDefaultShaderName);
    return m_guiShader;
}

// A layer of -1 means all layers, and an index that matches no window does nothing. Only the
// windows present now are changed, not those a later cursor adds.
void RV3CursorManager::SetVisible(bool visible, int32_t layer) {
    for (size_t i = 0; i < m_spriteWindows.size(); ++i)
        if (layer == -1 || static_cast<size_t>(layer) == i) m_spriteWindows[i]->SetVisible(visible);
}

// Overrides the texture rectangle of one layer, or of all for -1. It lasts until SetCursor applies
// a cursor's own rectangles again.
void RV3CursorManager::SetSpriteTextureRect(const RV3VRect& rect, int32_t layer) {
    for (size_t i = 0; i < m_spriteWindows.size(); ++i) {
        if (layer != -1 && static_cast<size_t>(layer) != i) continue;
        RV3EntitySpriteMeshType* mesh = MeshTypeOf(*m_spriteWindows[i]);
        if (!mesh) continue;
        const float* start = mesh->GetTexCoordStart();
        const float* end = mesh->GetTexCoordEnd();
        // An unchanged rectangle is skipped, so calling this with the same values does not cache
        // the resources again.
        if (start[0] == rect.left && start[1] == rect.top && end[0] == rect.right && end[1] == rect.bottom) continue;
        mesh->SetVector2Property(RV3EntitySpriteMeshType::kPropertyTexCoordStart, rect.left, rect.top);
        mesh->SetVector2Property(RV3EntitySpriteMeshType::kPropertyTexCoordEnd, rect.right, rect.bottom);
        mesh->CacheResources(true, GUIShader());
    }
}

void RV3CursorManager::Think(float frameMs) {
    for (const auto& window : m_spriteWindows) {
        // Runs before the window thinks, so that its mesh has had its resources requested for this
        // frame.
        if (RV3EntitySpriteMeshType* mesh = MeshTypeOf(*window)) mesh->CacheResources(false, GUIShader());
        window->Think(frameMs);
    }
}

void RV3CursorManager::Draw() {
    if (RV3ShaderManager* shaders = m_app ? m_app->GetShaderManager() : nullptr)
        RV3RootWindow::SetIdentityMatrices(*shaders, true);
    // Drawn in the order of the cursor's layers, the first one first.
    for (const auto& window : m_spriteWindows) window->Draw();
}
