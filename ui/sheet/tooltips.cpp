#include "sheet/tooltips.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

namespace quendar {

namespace {

// QToolTip::showText puts the tooltip's corner this far below right of the
// position it is given (Qt 6's placeTip, outside macOS).
const QPoint tooltip_offset(2, 16);

// The size of the label Qt shows a tooltip in: QToolTip's font, a margin
// of the style's tooltip frame width plus one, and an indent of one pixel.
QSize tooltip_size(const QWidget* widget, const QString& text) {
    QLabel probe;
    probe.setFont(QToolTip::font());
    probe.setMargin(1 + widget->style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, &probe));
    probe.setIndent(1);
    probe.setWordWrap(Qt::mightBeRichText(text));
    probe.setText(text);
    return probe.sizeHint();
}

class TooltipInWindow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->toolTip().isEmpty()) return false;
        show_tooltip(widget, static_cast<QHelpEvent*>(event)->globalPos(), widget->toolTip(), widget->rect());
        return true;
    }
};

}  // namespace

QString plain_tooltip(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    // white-space:pre keeps the lines and spaces and wraps nowhere, as the
    // plain text would be shown (Qt word-wraps a rich text tooltip).
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QPoint tooltip_position(const QWidget* widget, QPoint global_pos, const QString& text) {
    const QWidget* window = widget->window();
    const QRect inside(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QSize size = tooltip_size(widget, plain_tooltip(text));
    QPoint corner = global_pos + tooltip_offset;
    // Moved left so that its right edge is the window's, but never past the
    // window's left edge; a tooltip that would run below the window goes
    // above the pointer, as Qt puts one at the screen's foot.
    corner.setX(std::max(inside.left(), std::min(corner.x(), inside.right() + 1 - size.width())));
    if (corner.y() + size.height() > inside.bottom() + 1)
        corner.setY(std::max(inside.top(), global_pos.y() - 8 - size.height()));
    return corner - tooltip_offset;
}

void show_tooltip(QWidget* widget, QPoint global_pos, const QString& text, QRect rect) {
    QToolTip::showText(tooltip_position(widget, global_pos, text), plain_tooltip(text), widget, rect);
}

void keep_tooltip_in_window(QWidget* widget) {
    widget->installEventFilter(new TooltipInWindow(widget));
}

}  // namespace quendar
