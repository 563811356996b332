#pragma once
// Test support of the tests that look at the database as another client sees it: the rows of a
// query on an open connection as one text, columns joined by ",", rows by ";", NULL as "-".

#include "platform/ado/connection.h"

#include <string>

namespace testsupport {

std::string QueryRows(_ConnectionPtr connection, const std::string& query);

} // namespace testsupport
