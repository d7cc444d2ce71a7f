#pragma once

#include <QString>

namespace quorva {

// The project chosen in the estimate chooser; it outlives the chooser, and the estimation windows
// read it when they load.
struct EstimateChoice {
    QString nameproject;
    QString Project_Id;
    QString tech;
};

} // namespace quorva
