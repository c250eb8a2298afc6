// Data definitions, data requests on one object and by type within a radius,
// and data sets on objects.
#include "platform/simconnect/simulator.h"

namespace simconnect {

namespace {

constexpr SimDuration kOneSecond = std::chrono::seconds(1);

} // namespace

// Encodes the object's present state by the connection's definition and posts it as one data
// message. It posts nothing when the definition is gone, which can happen because
// clearDataDefinition leaves the periodic requests that name it in place.
void Simulator::answer(Connection& connection, DWORD requestId, DWORD defineId, const SimObject& object) {
    auto definition = connection.definitions.find(defineId);
    if (definition == connection.definitions.end())
        return;
    DataAnswer header;
    header.requestId = requestId;
    header.objectId = object.id;
    header.defineId = defineId;
    header.itemCount = static_cast<DWORD>(definition->second.items.size());
    connection.post(gf_dataMessage(false, header, definition->second.encode(m_world, object)));
}

HRESULT Simulator::addToDataDefinition(std::uint64_t id, DWORD defineId, const char* datum, const char* units,
                                       SIMCONNECT_DATATYPE type) {
    if (datum == nullptr)
        return E_INVALIDARG;
    // Both names are copied before send, and the request refers to these locals, so it has to run
    // before this method returns.
    const std::string datumName(datum);
    const std::string unitName(units == nullptr ? "" : units);
    return send(id, "SimConnect_AddToDataDefinition", [&](Connection& connection, DWORD packet) {
        const SimVariable* variable = gf_findSimVariable(datumName);
        DWORD exception = SIMCONNECT_EXCEPTION_NONE;
        DWORD index = 0;
        // The index tells the client which argument was refused, counted after the connection
        // handle: definition 1, datum 2, units 3, type 4. The checks run in that order and the
        // first failure wins, since the units and type can only be judged against a known
        // variable.
        if (variable == nullptr) {
            exception = SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED;
            index = 2;
        } else if (!gf_unitFits(*variable, unitName.c_str())) {
            exception = SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED;
            index = 3;
        } else if (!gf_typeFits(*variable, type)) {
            exception = SIMCONNECT_EXCEPTION_DATA_ERROR;
            index = 4;
        }
        // A refused datum leaves no gap: the next accepted one takes its place in the block, so
        // the client's own structure no longer lines up unless it heeds the exception.
        if (exception != SIMCONNECT_EXCEPTION_NONE) {
            connection.post(gf_exceptionMessage(exception, packet, index));
            return;
        }
        // The first accepted datum creates the definition. Later ones are appended, also when the
        // same variable is added twice.
        connection.definitions[defineId].items.push_back({variable, type});
    });
}

HRESULT Simulator::clearDataDefinition(std::uint64_t id, DWORD defineId) {
    // Clearing an unknown definition erases nothing and raises no exception.
    return send(id, "SimConnect_ClearDataDefinition",
                [&](Connection& connection, DWORD) { connection.definitions.erase(defineId); });
}

// ONCE is answered now and not kept; SECOND is answered now and also kept; any other period except
// NEVER is only kept, with no answer from here. The earlier request ends before the checks, so a
// refused replacement still ends it.
HRESULT Simulator::requestData(std::uint64_t id, DWORD requestId, DWORD defineId, DWORD objectId,
                               SIMCONNECT_PERIOD period) {
    return send(id, "SimConnect_RequestDataOnSimObject", [&](Connection& connection, DWORD packet) {
        // A request replaces an earlier one with its id; NEVER only ends it.
        connection.periodic.erase(requestId);
        if (period == SIMCONNECT_PERIOD_NEVER)
            return;
        if (connection.definitions.count(defineId) == 0) {
            connection.post(gf_exceptionMessage(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, packet, 2));
            return;
        }
        // The object is resolved here for the check and the first answer only. The kept request
        // holds the id as the client gave it, not a pointer, so it does not dangle when the object
        // is removed.
        const SimObject* object = m_world.resolve(objectId);
        if (object == nullptr) {
            connection.post(gf_exceptionMessage(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, packet, 3));
            return;
        }
        if (period == SIMCONNECT_PERIOD_ONCE || period == SIMCONNECT_PERIOD_SECOND)
            answer(connection, requestId, defineId, *object);
        // The last field is one second from now: a SECOND request made at 10 s is answered at 10 s
        // and stores 11 s.
        if (period != SIMCONNECT_PERIOD_ONCE)
            connection.periodic[requestId] =
                PeriodicRequest{requestId, defineId, objectId, period, m_now + kOneSecond};
    });
}

// Posts one message for each object found, and none at all when nothing matches.
HRESULT Simulator::requestDataByType(std::uint64_t id, DWORD requestId, DWORD defineId, DWORD radiusMetres,
                                     SIMCONNECT_SIMOBJECT_TYPE type) {
    return send(id, "SimConnect_RequestDataOnSimObjectType", [&](Connection& connection, DWORD packet) {
        auto definition = connection.definitions.find(defineId);
        if (definition == connection.definitions.end()) {
            connection.post(gf_exceptionMessage(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, packet, 2));
            return;
        }
        const SimObject& user = m_world.userAircraft();
        std::vector<const SimObject*> found;
        // The user aircraft is returned whatever the radius. A type other than USER, ALL or
        // AIRCRAFT leaves the list empty and raises no exception.
        if (type == SIMCONNECT_SIMOBJECT_TYPE_USER) {
            found.push_back(&user);
        } else if (type == SIMCONNECT_SIMOBJECT_TYPE_ALL || type == SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT) {
            // The map holds the user aircraft too, so ALL and AIRCRAFT measure it against itself
            // and return it along with the others in range.
            for (const auto& [objectId, object] : m_world.objects)
                if (gf_simDistanceMetres(user.latitude, user.longitude, object.latitude, object.longitude) <=
                    static_cast<double>(radiusMetres))
                    found.push_back(&object);
        }
        DataAnswer header;
        header.requestId = requestId;
        header.defineId = defineId;
        // The total must be known before the first message goes out, which is why the objects are
        // collected first. With three found, all three messages carry outOf 3 while entry goes up
        // by one from message to message, which lets the client tell when the set is complete.
        header.outOf = static_cast<DWORD>(found.size());
        header.itemCount = static_cast<DWORD>(definition->second.items.size());
        for (const SimObject* object : found) {
            header.objectId = object->id;
            connection.post(gf_dataMessage(true, header, definition->second.encode(m_world, *object)));
            ++header.entry;
        }
    });
}

HRESULT Simulator::setData(std::uint64_t id, DWORD defineId, DWORD objectId, DWORD arrayCount, DWORD unitSize,
                           const void* data) {
    // Null data fails the call itself, before send, so it gets no exception message.
    if (data == nullptr)
        return E_INVALIDARG;
    return send(id, "SimConnect_SetDataOnSimObject", [&](Connection& connection, DWORD packet) {
        auto definition = connection.definitions.find(defineId);
        if (definition == connection.definitions.end()) {
            connection.post(gf_exceptionMessage(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, packet, 1));
            return;
        }
        SimObject* object = m_world.resolve(objectId);
        if (object == nullptr) {
            connection.post(gf_exceptionMessage(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, packet, 2));
            return;
        }
        // Only a definition of fixed size can be set. A size of 0 is blamed on the definition
        // (argument 1), an array of more than one element on the count (argument 4). Counts 0 and
        // 1 both mean a single element.
        const std::size_t size = definition->second.fixedSize();
        if (arrayCount > 1 || size == 0) {
            connection.post(
                gf_exceptionMessage(SIMCONNECT_EXCEPTION_DATA_ERROR, packet, arrayCount > 1 ? 4 : 1));
            return;
        }
        // The size must match exactly because decode receives a bare pointer without a length. For
        // a definition of 24 bytes, 16 would make it read past the client's buffer, and 32 is
        // refused as well.
        if (unitSize != size) {
            connection.post(gf_exceptionMessage(SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE, packet, 5));
            return;
        }
        RecordedDataSet record;
        record.time = m_world.clockSeconds;
        record.defineId = defineId;
        // Decoding changes the object and fills the record's values in one pass, so the record is
        // complete only after this and is moved into the object last.
        definition->second.decode(static_cast<const std::byte*>(data), *object, record.values);
        object->recordDataSet(std::move(record));
    });
}

} // namespace simconnect
