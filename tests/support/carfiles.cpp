/*
 * Builds car profile file text for tests: each record becomes a bracketed section with its keys in
 * vector order, every line ended by CRLF.
 */
#include "carfiles.h"

#include "carids.h"

std::string GeneratedCarFile(int first, int last, const std::function<CarRecord(int)>& record) {
    std::string content;
    for (int n = first; n <= last; ++n) {
        const CarRecord car = record(n);
        content += "[" + car.id + "]\r\n";
        for (const auto& [key, value] : car.keys) {
            content += key + "=" + value + "\r\n";
        }
    }
    return content;
}

CarRecord EditedAndScannedCar(int n, const std::string& name, bool bonus, const std::array<int, 3>& values) {
    const std::string id = PaddedCarId(n);
    // Both key spellings are kept as separate entries, the upper-case ones as the editor writes
    // them and the lower-case ones as the scan adds them.
    return {id,
            {{"PICTURE", id + ".jpg"},
             {"NAME", name},
             {"BONUSCAR", bonus ? "1" : "0"},
             {"picture", id + ".jpg"},
             {"speed", std::to_string(values[0])},
             {"accel", std::to_string(values[1])},
             {"handling", std::to_string(values[2])}}};
}
