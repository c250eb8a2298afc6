// Writes the seed corpus of fuzz_bgl into the folder given as the argument:
// small BGL files made by the tests' BGL writer that reach every record the
// reader decodes and the paths around them.
#include "support/bgl_writer.h"

#include <filesystem>
#include <iostream>
#include <string>

namespace {

test::BglParkingSpec lf_parking(unsigned nameCode, unsigned number, unsigned type, float radius) {
    test::BglParkingSpec parking;
    parking.nameCode = nameCode;
    parking.number = number;
    parking.type = type;
    parking.radius = radius;
    parking.longitude += number * 0.0002;
    return parking;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: bgl_seed_corpus <folder>\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    int written = 0;
    auto write = [&](const test::BglFileSpec& recipe) {
        test::writeBgl(folder / ("seed" + std::to_string(++written) + ".bgl"), recipe);
    };

    // One airport of every parking type, with airline codes.
    test::BglFileSpec types;
    std::vector<test::BglParkingSpec> parkings;
    for (unsigned type = 0; type < 16; ++type)
        parkings.push_back(lf_parking(type + 2, type + 1, type, 10.0f + static_cast<float>(type)));
    parkings[8].airlineCodes = {0x4B4C4D, 0x414641, 0x424157};
    types.airports.push_back(test::bglAirport("EHAM", parkings));
    write(types);

    // Duplicate names, helipads before and after the parking, two airports.
    test::BglFileSpec duplicates;
    duplicates.sectionsBefore = {0x65, 0x2C};
    test::BglAirportSpec first = test::bglAirport(
        "EGLL", {lf_parking(18, 1, 8, 20.0f), lf_parking(18, 1, 8, 40.0f), lf_parking(18, 1, 8, 30.0f)});
    first.subrecords.insert(first.subrecords.begin(), test::BglHelipadSpec{});
    first.subrecords.insert(first.subrecords.begin(), test::BglHelipadSpec{});
    first.subrecords.push_back(test::BglHelipadSpec{51.47, -0.45, 25.0f});
    test::BglAirportSpec second = test::bglAirport("EGKK", {lf_parking(10, 7, 5, 30.0f)});
    second.subrecords.insert(second.subrecords.begin(), test::BglRawSubrecord{});
    duplicates.airports = {first, second};
    duplicates.trailerRecordSizes = {44, 12, 28};
    write(duplicates);

    // Bad values inside a sound structure.
    test::BglFileSpec bad;
    test::BglParkingSpec box = lf_parking(10, 1, 8, 20.0f);
    box.latitude = 0.0005;
    box.longitude = 0.02;
    test::BglParkingSpec north = lf_parking(10, 2, 8, 20.0f);
    north.heading = 0.0f;
    bad.airports.push_back(test::bglAirport("LOWI", {box, north, lf_parking(10, 3, 8, 1.0f)}));
    bad.airports[0].altitudeMillimetres = 4411000;
    bad.airports.push_back(test::bglAirport("LOWS", {}));
    bad.airports[1].identifier = test::bglIdentifier("LOW");
    write(bad);

    // Structures the task does not read.
    test::BglFileSpec otherHeader = types;
    otherHeader.headerSize = 64;
    write(otherHeader);
    test::BglFileSpec objects;
    objects.airportSection = false;
    objects.sectionsBefore = {0x65};
    write(objects);
    std::cout << written << " seed files in " << folder.string() << "\n";
    return 0;
}
