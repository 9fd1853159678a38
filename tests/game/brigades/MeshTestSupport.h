#pragma once
// Plain buffers for the ground meshes, a formation of given size and places,
// and slot geometries of known shape to lay the meshes along.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FormationTestSupport.h"
#include "game/present/KVFormationMeshWriter.h"
#include "rv3/2d/RV3VectorOps.h"

namespace kvmeshtest {

// The caller's side of a build: buffers, cursors and rooms.
struct MeshBuffers {
    explicit MeshBuffers(uint32_t vertices = 4096, uint32_t indices = 16384, uint32_t first = 0)
        : vertexData(vertices), indexData(indices), vertexRoom(vertices), indexRoom(indices), firstVertex(first) {}

    KVMeshWriter Writer() { return KVMeshWriter(vertexCursor, vertexRoom, indexCursor, firstVertex, indexRoom); }
    std::size_t VerticesWritten() const { return static_cast<std::size_t>(vertexCursor - vertexData.data()); }
    std::size_t IndicesWritten() const { return static_cast<std::size_t>(indexCursor - indexData.data()); }
    const KVMeshVertex& V(std::size_t i) const { return vertexData.at(i); }

    std::vector<KVMeshVertex> vertexData;
    std::vector<uint16_t>     indexData;
    KVMeshVertex*             vertexCursor = vertexData.data();
    uint16_t*                 indexCursor  = indexData.data();
    uint32_t                  vertexRoom;
    uint32_t                  indexRoom;
    uint32_t                  firstVertex;
};

// A formation of a set size, with places added by hand.
struct PlacedFormation : KVEntityFormation {
    PlacedFormation(KVEntityFormationType* type, float width, float length, float frontOffset = 0.0f,
                   float rowSpace = 1.0f)
        : KVEntityFormation(type) {
        m_width = width;
        m_length = length;
        m_frontOffset = frontOffset;
        m_rowspace = rowSpace;
    }
    float GetMinWidth() const override { return m_width; }
    float GetHalfWidth() const override { return m_width / 2.0f; }
    void Arrange(float, int32_t) override {}
    void AddPlace(const RV3Vector& offset, const RV3Vector& dir) { AddPosition(offset, dir, 0); }
};

// Straight ground: anchor + forward x facing + lateral x perp(facing).
struct StraightGeometry : KVFormationGeometry {
    StraightGeometry(RV3Vector anchor, RV3Vector facing) : anchor(anchor), facing(facing) {}
    RV3Vector Position(float forward, float lateral) const override {
        using namespace rv3geom;
        return anchor + forward * facing + lateral * Left(facing);
    }
    RV3Vector Facing(float, float) const override { return facing; }
    RV3Vector Side(float, float) const override { return rv3geom::Left(facing); }
    RV3Vector anchor;
    RV3Vector facing;
};

inline void ExpectVertex(const KVMeshVertex& v, float x, float z, float u, float vv) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_NEAR(v.z, z, 1e-5f);
    EXPECT_NEAR(v.u, u, 1e-6f);
    EXPECT_NEAR(v.v, vv, 1e-6f);
}

}  // namespace kvmeshtest
