#pragma once

#include "data/Dialect.h"

#include <QStringList>

// The tables 图书目录 (one row per copy), 用户数据 (readers) and 借阅记录
// (loans) with their indexes, as one list of statements per engine: run in
// order on an empty database, in one transaction, they make a new database.
namespace Schema {

// The three tables, in the order they are created.
QStringList tables();

QStringList statements(Dialect::Engine engine);

} // namespace Schema
