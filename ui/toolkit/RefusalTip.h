// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QString>

class QWidget;

namespace dovra::toolkit {

// Why a record cannot hold the first of `text`'s characters that it refuses, in German; empty
// when it can hold them all.
QString refusalMessage(const QString& text);

// Says next to `where` in `field`, for a few seconds, why a character typed or pasted there did
// not arrive. The user goes on typing: no notice, no status text, and the tip leaves by itself.
void explainRefusal(QWidget* field, QPoint where, const QString& refusedText);

} // namespace dovra::toolkit
