#pragma once

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// One section of a generated car profile file: its car ID and its keys in file order.
struct CarRecord {
    std::string id;
    std::vector<std::pair<std::string, std::string>> keys;
};

// The car profile file of the records record(first) to record(last), CRLF line ends as the program
// writes them: for the tests and benchmarks that need a large file.
std::string GeneratedCarFile(int first, int last, const std::function<CarRecord(int)>& record);

// Car n as the editor creates it (a padded ID, PICTURE, NAME, BONUSCAR) and a scan completes it
// (picture and the three values).
CarRecord EditedAndScannedCar(int n, const std::string& name, bool bonus, const std::array<int, 3>& values);
