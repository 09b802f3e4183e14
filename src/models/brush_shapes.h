// Tip shapes drawn in code: the default brush sets in "Brushes" are made
// from these by the generator in src/res/brushes.
#pragma once

#include <string>
#include <vector>

#include "models/brush_tip.h"

// A round tip of the diameter; hardness 1 is a hard anti-aliased edge,
// lower values fall off smoothly from hardness x radius to the edge.
BrushTip MakeRoundTip(int diameter, double hardness);
// An ellipse of width x height pixels turned by angle degrees (in a square
// box of the larger side), edge softened over softness x the half axes.
BrushTip MakeEllipseTip(int width, int height, double angleDegrees, double softness);
// A square with anti-aliased sides.
BrushTip MakeSquareTip(int side);
// A five-pointed star.
BrushTip MakeStarTip(int diameter);
// Scattered soft specks inside a disc; seed picks the pattern.
BrushTip MakeSpeckleTip(int diameter, int specks, unsigned seed);

struct BrushSetFile {
    std::string name; // file name, ".pbr" included
    std::vector<BrushTip> tips;
};
// The default sets, the first of them (in name order) holding the start-up tip at index 3.
std::vector<BrushSetFile> DefaultBrushSets();
