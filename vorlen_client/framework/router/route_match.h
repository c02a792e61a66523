#pragma once

#include <QHash>
#include <QString>
#include <QUrlQuery>
#include <any>

namespace vorlen {

// What a page is built from: the location, its path parameters (":id"), its query, and the
// navigation's extra value.
struct RouteMatch
{
    QString location;
    QString path;
    QHash<QString, QString> parameters;
    QUrlQuery query;
    std::any extra;

    QString parameter(const QString& name) const { return parameters.value(name); }
    QString queryValue(const QString& name) const { return query.queryItemValue(name, QUrl::FullyDecoded); }
};

} // namespace vorlen
