// Conversions between the Windows-style value types and Qt's. A CRect
// excludes its right and bottom edges, as QRect(x, y, w, h) does by size.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "platform/wintypes.h"

inline QRect ToQRect(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
// A rectangle given as left, top, right, bottom, the way a CRect is.
constexpr QRect Ltrb(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }
inline CRect ToCRect(const QRect& r) { return CRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height()); }
inline QPoint ToQPoint(const CPoint& p) { return QPoint(p.x, p.y); }
inline CPoint ToCPoint(const QPoint& p) { return CPoint(p.x(), p.y()); }
inline QSize ToQSize(const CSize& s) { return QSize(s.cx, s.cy); }
inline CSize ToCSize(const QSize& s) { return CSize(s.width(), s.height()); }
inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF ToColorRef(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }
