#pragma once
// The objects the program has in place before its entry, built by one explicit list in their
// fixed order: the product configuration, the gamepad state, the settings store with its
// defaults, the heading table, the default device creation record and the engine's world
// matrix. Nothing depends on the order in which the compiler initialises statics of
// different files: each object here is either a function-local static, made when the list
// reaches it, or a constant-initialised table. Objects of parts not built yet (bonus-card
// values, skirmish set-up, JSON, glyph pool) join the list in their places when they exist.
#include <vector>

// Runs the list once and returns the names of the objects in the order they were made.
const std::vector<const char*>& BuildStaticObjects();
