#pragma once
// The flat ribbon drawn on the ground along a path: a brigade's route, a
// range ring, a trade route's course. Its owner holds it on the heap and
// deletes it when the drawing is no longer needed; building and drawing the
// ribbon come with the path meshes.

class KVPathMesh {
public:
    KVPathMesh() = default;
    KVPathMesh(const KVPathMesh&) = delete;
    KVPathMesh& operator=(const KVPathMesh&) = delete;
    virtual ~KVPathMesh() = default;
};
