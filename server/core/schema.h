#pragma once

namespace vorlen::server {

class Database;

// Creates the tables on first start; later starts find them in place.
void applySchema(Database& db);

} // namespace vorlen::server
