#pragma once
// An application that lays out and draws rich-text pages with the data set's
// fonts on the null device, for the page tool and the page benchmark: a null
// device, a file manager over the data folder, resource, shader and entity
// managers (the engine's classes), and unless asked not to, the font
// registry read from "resources/fonts/fontregistry.xnt" (its fonts are found
// in the data folder as well). The font and page tests run on it too.

#include <memory>
#include <string>

#include "platform/gfx9/null/NullBackend.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3Display.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/gui/RV3EntityGUISpriteType.h"
#include "rv3/gui/text/RV3FontManager.h"
#include "rv3/gui/text/RV3PageLayoutTexture.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/types/RV3ExpressionManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace pagetool {

class PageApp : public RV3App {
public:
    explicit PageApp(const std::string& dataFolder, bool loadRegistry = true) {
        gfx9::SetBackend(gfx9::Backend::Null);
        auto display = std::make_unique<RV3Display>(this);
        display->Init();
        display->AttachDevice(gfx9::null::CreateTestDevice(64, 64));
        AdoptDisplay(std::move(display));
        auto files = std::make_unique<RV3FileManager>(&GetStrings());
        m_files = files.get();
        Mount(dataFolder);
        AdoptFileManager(std::move(files));
        auto expressions = std::make_unique<RV3ExpressionManager>();
        expressions->Initialize(this);
        AdoptExpressionManager(std::move(expressions));
        auto shaders = std::make_unique<RV3ShaderManager>();
        shaders->Init(this);
        AdoptShaderManager(std::move(shaders));
        auto resources = std::make_unique<RV3ResourceManager>();
        resources->Init(this);
        AdoptResourceManager(std::move(resources));
        auto entities = std::make_unique<RV3EntityManager>();
        entities->Init(this);
        m_entities = entities.get();
        AdoptEntityManager(std::move(entities));
        RegisterEntityClasses();
        if (loadRegistry) GetFontManager().LoadRegistry("resources/fonts/fontregistry.xnt");
    }

    RV3EntityManager& Entities() { return *m_entities; }
    // Defines a "guisprite" type of that name showing a texture file of width x height pixels.
    void DefineSprite(const std::string& name, const std::string& texture, unsigned width, unsigned height) {
        m_entities->DefineEntityType("guisprite", name);
        if (auto* sprite = dynamic_cast<RV3EntityGUISpriteType*>(
                m_entities->FindEntityType("guisprite", name, kRV3ClassGSPR)))
            sprite->SetTexture({0.0f, 0.0f, 1.0f, 1.0f}, texture, width, height);
    }
    // Files are looked for in the folders in the order they were mounted.
    void Mount(const std::string& folder) { m_files->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(folder)), 0); }

private:
    RV3FileManager*   m_files = nullptr;
    RV3EntityManager* m_entities = nullptr;
};

// A page of the application, its default style the family at em pixels.
inline std::unique_ptr<RV3PageLayoutTexture> MakePage(PageApp& app, const std::string& family, int32_t em,
                                                      int32_t width, int32_t height) {
    auto page = std::make_unique<RV3PageLayoutTexture>(&app, &app.GetFontManager());
    page->defaultStyle.family = app.GetFontManager().GetFontFamily(family);
    page->defaultStyle.pixelSize = em;
    page->SetSize({width, height});
    return page;
}

}  // namespace pagetool
