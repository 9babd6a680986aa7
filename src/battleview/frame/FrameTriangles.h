#pragma once
// The triangles of a model's frame tree for picking by mouse: one index list over one vertex
// array in which the meshes' vertices follow each other depth first, as the tree's vertex
// data is written.
#include <cstdint>
#include <vector>

class CMFrame;

// Appends the faces of every visible frame of the tree (a name beginning with "#" hides a
// frame, not its children), depth first, first child first, each face's three indices plus
// the vertices of the meshes before it. `triangles` counts the faces appended; `vertexBase`
// grows by each mesh's vertex count. A face whose index does not fit 16 bits (a tree past 65536 vertices) is
// left out, and the answer is then false.
bool CollectFrameTriangles(const CMFrame* frame, std::vector<std::uint16_t>& indices, std::uint32_t& triangles,
                           std::uint32_t& vertexBase);
