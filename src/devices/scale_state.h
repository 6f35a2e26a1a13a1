#pragma once
// The scale's settling as the weigh station pages see it, shared by the reader thread and the
// requests: moving, stable at a weight, or held at a weight until the weigh-in is stored. A
// hold belongs to the station, as the scale does: every weigh device sees it.
#include "devices/scale_stability.h"
#include "support/result.h"

#include <string>

namespace ws {

enum class TScaleState { Moving, Stable, Held };

struct TScaleStateView {
    TScaleState State = TScaleState::Moving;
    std::string Weight; // empty while moving
};

// From the reader: a hold keeps its weight whatever the scale does meanwhile.
void PublishScaleStability(const TStability& stability);
// Freezes the stable weight; refused while the scale moves. Holding again keeps the first hold.
TResult HoldScaleWeight();
void ReleaseScaleHold();
// Moving and no hold: a reader (re)starts, or no scale is active.
void ResetScaleState();

TScaleStateView ScaleState();
// "moving", "stable <weight>" or "held <weight>", as the weigh station page's script reads it.
std::string ScaleStateText();

} // namespace ws
