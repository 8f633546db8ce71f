// An item of a list that draws its items itself, as assistive technology
// sees it: a leaf without a widget of its own. What is the same for every
// such item is here; the list's own class says which item it is and gives
// its name, place and states.
#pragma once

#include <QAccessibleInterface>

namespace cliente {

class ElementoAccesible : public QAccessibleInterface {
public:
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::ListItem; }
};

} // namespace cliente
