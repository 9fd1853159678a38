#pragma once
// An event query of a GL device: Issue(D3DISSUE_END) places a GL fence,
// GetData answers S_FALSE until GL has passed it (flushing first when asked
// with D3DGETDATA_FLUSH), then S_OK.

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/gl/GlApi.h"
#include "platform/gfx9/null/NullObjectLink.h"

namespace gfx9::gl {

class GlDevice;

class GlQuery final : public Query {
public:
    explicit GlQuery(GlDevice& device);

    D3DQUERYTYPE GetType() override { return D3DQUERYTYPE_EVENT; }
    uint32_t GetDataSize() override { return sizeof(uint32_t); }
    HRESULT Issue(uint32_t flags) override;
    HRESULT GetData(void* data, uint32_t size, uint32_t flags) override;

private:
    ~GlQuery() override;
    void DropFence();

    GlDevice& device_;
    null::NullObjectLink link_;
    GLsync fence_ = nullptr;
};

}  // namespace gfx9::gl
