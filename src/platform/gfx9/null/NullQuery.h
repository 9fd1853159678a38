#pragma once
// A null event query: after each Issue it answers S_FALSE for as many polls
// as the device's query latency, then S_OK; on a lost device it answers
// D3DERR_DEVICELOST.

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/null/NullObjectLink.h"

namespace gfx9::null {

class NullQuery final : public Query {
public:
    explicit NullQuery(NullDevice& device);

    D3DQUERYTYPE GetType() override { return D3DQUERYTYPE_EVENT; }
    uint32_t GetDataSize() override { return sizeof(uint32_t); }
    HRESULT Issue(uint32_t flags) override;
    HRESULT GetData(void* data, uint32_t size, uint32_t flags) override;

private:
    ~NullQuery() override = default;

    NullObjectLink link_;
    uint32_t pendingPolls_ = 0;
};

}  // namespace gfx9::null
