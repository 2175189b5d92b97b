/*
 * Stores a role number as a dynamic property on a widget. On the first call it installs a factory
 * that builds an interface with that role for any widget carrying the property; returning null
 * leaves other widgets to the default.
 */
#include "platform/Accessible.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace {

const char RoleProperty[] = "causelinAccessibleRole";

QAccessibleInterface *roleFactory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(RoleProperty);
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Role(role.toInt()));
}

} // namespace

void SetAccessibleRole(QWidget *widget, QAccessible::Role role)
{
    // A function-local static, so the factory is installed once, on the first call.
    static const bool installed = [] {
        QAccessible::installFactory(roleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(RoleProperty, int(role));
}
