/*
 * Draws the note images, sizes and draws the grids' hint window, and sets actions from their
 * rules. NotePixmap is drawn once and reused. NoteIcon places it in a 16 × 16 icon and adds a
 * green stroke for the edit image. ApplyState rebuilds an action's icon only when its image index
 * changes, keeping the last index in the action's "ImageIndex" property. TGridHintWindow sizes
 * itself from MarkupSize, paints the same mark-up with DrawMarkup, and hides itself ten seconds
 * after each ShowAt.
 */
#include "transactions/ui/ScreenHelpers.h"

#include "app/AppLook.h"
#include "app/Grid.h"
#include "app/QtText.h"
#include "app/ScreenNames.h"
#include "app/ScreenRegistry.h"
#include "transactions/SupplierScreen.h"

#include <QAction>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>

const QPixmap& NotePixmap() {
    // Built on the first call; a QPixmap needs the GUI application to exist by then. The polygon
    // cuts the top-right corner from (8, 0) to (11, 3), and the last of the three lines is
    // shorter.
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
    // Any other index gives the plain note, drawn 1 pixel from the left and 2 from the top.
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
                // A "<" with no closing ">" ends the measuring of that line, keeping the width
                // counted so far.
                if (close < 0) break;
                const QString tag = line.mid(i + 1, close - i - 1);
                if (tag.startsWith(QLatin1String("IND"), Qt::CaseInsensitive)) {
                    const qsizetype q = tag.indexOf(u'"');
                    // An IND tag moves x to the number between its quotes when that lies further
                    // right: with `<IND="60">` after text 20 wide, x becomes 60, and the text
                    // after it adds its width. A missing number reads as 0 and leaves x unchanged.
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
    // The height uses the plain font: three lines at a line height of 13 give 39.
    return QSize(widest, lines * QFontMetrics(font).height());
}

namespace {

void SetActionImage(QAction* action, int imageIndex) {
    // A negative index leaves the icon as it is, and a repeated index does not redraw it.
    if (imageIndex < 0 || action->property("ImageIndex").toInt() == imageIndex) return;
    action->setProperty("ImageIndex", imageIndex);
    action->setIcon(NoteIcon(imageIndex));
}

} // namespace

void ApplyState(QAction* action, const TActionState& state, bool available) {
    const QString caption = ToQ(state.Caption);
    if (action->text() != caption) action->setText(caption);
    action->setVisible(state.Visible);
    // Enabled only when both the rule and the caller's availability allow it; visibility comes
    // from the rule alone.
    action->setEnabled(state.Enabled && available);
    SetActionImage(action, state.ImageIndex);
}

bool ScreenExists(const char* name) {
    return FindScreenTab(name) != nullptr;
}

const char* EntryScreenOf(TTxKind kind) {
    switch (kind) {
    case tkInvoice:
        return snInvoiceEnterForm;
    case tkCreditNote:
        return snCreditNoteEnterForm;
    case tkPayment:
        return snPaymentEntryForm;
    }
    // Reached only for a kind outside the three, which gets an empty name.
    return "";
}

TGridHintWindow::TGridHintWindow(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
    setObjectName("hintWindow");
    // Shown without activation so that the grid keeps the focus; the single-shot timer hides the
    // window after 10 000 ms.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(UIFont());
    FTimer.setSingleShot(true);
    FTimer.setInterval(10000);
    QObject::connect(&FTimer, &QTimer::timeout, this, &QWidget::hide);
}

void TGridHintWindow::ShowAt(const QPoint& globalPos, const QString& markup) {
    FMarkup = markup;
    if (markup.isEmpty()) {
        hide();
        return;
    }
    const QSize text = MarkupSize(markup, font());
    // The extra 10 × 6 is the 5-pixel side and 3-pixel top and bottom inset that paintEvent draws
    // inside.
    resize(text.width() + 10, text.height() + 6);
    // Placed 2 pixels right of and 20 below the pointer, pulled left to fit the screen's available
    // area, and moved above the pointer with a 4-pixel gap if it would run past the bottom.
    QPoint at = globalPos + QPoint(2, 20);
    if (const QScreen* screen = QGuiApplication::screenAt(globalPos)) {
        const QRect area = screen->availableGeometry();
        at.setX(qMin(at.x(), area.right() - width()));
        if (at.y() + height() > area.bottom()) at.setY(globalPos.y() - height() - 4);
    }
    move(at);
    show();
    update();
    // Restarting the timer gives each call its full ten seconds.
    FTimer.start();
}

void TGridHintWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xFFFFE1));
    painter.setPen(QColor(rgbGreyBlue));
    // The border is drawn one pixel inside the right and bottom edges so that it stays visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    DrawMarkup(&painter, rect().adjusted(5, 3, -5, -3), FMarkup, font(), Qt::black,
               Qt::AlignLeft | Qt::AlignTop);
}
