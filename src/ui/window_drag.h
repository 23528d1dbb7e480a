#pragma once
#include <QPoint>
#include <cstdlib>

// Dragging a window that has no title bar by its face, with a snap to a point
// of another window (the panel to the terminal's right edge, the keyboard
// under the terminal).
struct TWindowDrag {
    static constexpr int SnapDistance = 14;   // closer than this snaps

    bool Dragging = false;
    QPoint Cursor;      // screen position of the mouse at the last step
    QPoint TopLeft;     // where the window goes when it does not snap

    void Start(const QPoint& cursor, const QPoint& topLeft)
    {
        Dragging = true;
        Cursor = cursor;
        TopLeft = topLeft;
    }
    // Follows the mouse; false when no drag is on.
    bool Follow(const QPoint& cursor)
    {
        if (!Dragging) return false;
        TopLeft += cursor - Cursor;
        Cursor = cursor;
        return true;
    }
    bool Near(const QPoint& anchor) const
    {
        return std::abs(TopLeft.y() - anchor.y()) < SnapDistance && std::abs(TopLeft.x() - anchor.x()) < SnapDistance;
    }
    void Stop() { Dragging = false; }
};
