#pragma once
// A strategy-map layer of text labels ("kestrion:layertype" "text").
// Attributes: "kestrion:font" (a family of the font manager; an unknown one
// raises "Couldn't find font family: <name>"), "kestrion:height" (12; the
// layer keeps twice the value), "kestrion:bold", "kestrion:italics",
// "kestrion:underline" (false), "kestrion:colour" (opaque black). Each child
// "kestrion:text" holds "pos" (x y) and "content", whose game text
// "<content>::NAME" the label shows. Labels are rasterised at 32, 64 or 128
// pixels by the camera's distance; across all text layers at most 5 label
// rebuilds' worth a frame. A label whose middle lies under unexplored fog is
// not shown.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/strategymap/KVMapLayer.h"
#include "rv3/gui/text/RV3Font.h"

class RV3EntityMesh;
class RV3PageLayoutTexture;

class KVTextLayer : public KVMapLayer {
public:
    static constexpr float kLabelBudget = 5.0f;

    struct Label {
        Label();
        ~Label();
        float                                 x = 0.0f;
        float                                 y = 0.0f;
        float                                 aspect = 0.0f;  // text width / text height
        float                                 extent = 0.0f;  // text width / texture width
        float                                 fade = 0.0f;
        std::wstring                          text;
        std::unique_ptr<RV3PageLayoutTexture> layout;
        int32_t                               fontSize = 0;  // last rendered at; 0: never
        bool                                  shown = false;
        std::unique_ptr<RV3EntityMesh>        mesh;  // "maptextplane"; null when not built
    };

    KVTextLayer(KVVectorMap& map, RV3ConfigNode& node);
    ~KVTextLayer() override;

    void Render() override;
    bool ReleaseBuffers() override;
    void Update(float frameTime) override;

    float GetHeight() const { return m_height; }
    const RV3Font& GetFontStyle() const { return m_style; }
    const std::vector<std::unique_ptr<Label>>& GetLabels() const { return m_labels; }
    // The rasterising size for the view distance: 32, 64 or 128.
    int32_t ChooseFontSize(float distance) const;

private:
    void Rebuild(Label& label);
    void Hide(Label& label);
    bool UnderUnexploredFog(const Label& label) const;
    void MakeMesh(Label& label);

    std::vector<std::unique_ptr<Label>> m_labels;
    RV3Font                             m_style;
    float                               m_height = 24.0f;
    std::array<float, 4>                m_colour{0.0f, 0.0f, 0.0f, 1.0f};
};
