#include "transactions/ui/ScreenHelpers.h"

#include "app/AppLook.h"
#include "app/QtText.h"
#include "app/ScreenRegistry.h"
#include "transactions/SupplierScreen.h"

#include <QAction>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>

const QPixmap& NotePixmap() {
    static const QPixmap pixmap = [] {
        QPixmap p(12, 12);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setPen(QColor(0x9A8A2A));
        painter.setBrush(QColor(0xFFF2A0));
        painter.drawPolygon(
            QPolygon({QPoint(0, 0), QPoint(8, 0), QPoint(11, 3), QPoint(11, 11), QPoint(0, 11)}));
        painter.drawLine(2, 4, 8, 4);
        painter.drawLine(2, 6, 8, 6);
        painter.drawLine(2, 8, 6, 8);
        return p;
    }();
    return pixmap;
}

QIcon NoteIcon(int imageIndex) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.drawPixmap(1, 2, NotePixmap());
    if (imageIndex == imgEditNote) {
        painter.setPen(QPen(QColor(rgbGreen), 2));
        painter.drawLine(8, 14, 15, 7);
    }
    return QIcon(p);
}

int TFontMeasurer::TextWidth(std::string_view text) {
    return FMetrics.horizontalAdvance(ToQ(text));
}

QSize MarkupSize(const QString& markup, const QFont& font) {
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int widest = 0;
    int lines = 0;
    for (const QString& line :
         QString(markup).replace("\r\n", "\r").split(QRegularExpression("[\r\n]"))) {
        ++lines;
        int x = 0;
        qsizetype i = 0;
        while (i < line.size()) {
            if (line[i] == u'<') {
                const qsizetype close = line.indexOf(u'>', i);
                if (close < 0) break;
                const QString tag = line.mid(i + 1, close - i - 1);
                if (tag.startsWith(QLatin1String("IND"), Qt::CaseInsensitive)) {
                    const qsizetype q = tag.indexOf(u'"');
                    x = qMax(x, tag.mid(q + 1, tag.indexOf(u'"', q + 1) - q - 1).toInt());
                }
                i = close + 1;
                continue;
            }
            qsizetype next = line.indexOf(u'<', i);
            if (next < 0) next = line.size();
            x += metrics.horizontalAdvance(line.mid(i, next - i));
            i = next;
        }
        widest = qMax(widest, x);
    }
    return QSize(widest, lines * QFontMetrics(font).height());
}

namespace {

void SetActionImage(QAction* action, int imageIndex) {
    if (imageIndex < 0 || action->property("ImageIndex").toInt() == imageIndex) return;
    action->setProperty("ImageIndex", imageIndex);
    action->setIcon(NoteIcon(imageIndex));
}

} // namespace

void ApplyState(QAction* action, const TActionState& state, bool available) {
    const QString caption = ToQ(state.Caption);
    if (action->text() != caption) action->setText(caption);
    action->setVisible(state.Visible);
    action->setEnabled(state.Enabled && available);
    SetActionImage(action, state.ImageIndex);
}

bool ScreenExists(const char* name) {
    return FindScreenTab(name) != nullptr;
}
