// What a slider told through its scrolled(code, position) signal.
#pragma once

#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QSignalSpy>

using Scrolls = std::vector<std::pair<int, int>>;

// The notifications the spy caught, after the queue has run; the spy starts over.
inline Scrolls Drain(QSignalSpy& spy)
{
    QCoreApplication::processEvents();
    Scrolls out;
    for (const auto& args : spy)
        out.emplace_back(args.at(0).toInt(), args.at(1).toInt());
    spy.clear();
    return out;
}
