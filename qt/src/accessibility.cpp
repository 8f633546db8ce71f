// Names that assistive technology reads.
#include "accessibility.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QLabel>

namespace qtadapter {
namespace {

QString labelName(const QLabel* label) {
    QString text = label->text();
    // "&&" is a shown "&", a single one marks the access key.
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    // The shown ampersands are parked as \x01 by now, so this takes out access keys alone:
    // "&Unidades:" ends as "Unidades", and "A && B" as "A & B".
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

class ViewNames : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // As a filter on the application this sees the events of its other objects too, so the
        // cheap type test comes first.
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow())
            return false;
        for (QLabel* label : window->findChildren<QLabel*>()) {
            auto* view = qobject_cast<QAbstractItemView*>(label->buddy());
            // A name already set stays, so showing a window again changes nothing.
            if (view && view->accessibleName().isEmpty())
                view->setAccessibleName(labelName(label));
        }
        return false;
    }
};

} // namespace

void nameViewsByTheirLabels() {
    static ViewNames* filter = nullptr;
    // Without an application nothing is stored, and a later call can still install the filter.
    if (filter || !qApp)
        return;
    filter = new ViewNames;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

} // namespace qtadapter
