// Wire form of the battle update package: five counted sections of fixed-size little-endian records.
#include "battle/BattleMultiplayerUpdatePackage.h"

#include "engine/base/BitCast.h"
#include "engine/base/Log.h"

namespace {

// Appends little-endian fields to a buffer that was sized up front.
class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : _out(out) {}

    void u8(uint8_t value) { _out.push_back(value); }
    // Low byte first: 0x1234 is written as 34 12.
    void u16(uint16_t value) {
        u8(static_cast<uint8_t>(value & 0xFF));
        u8(static_cast<uint8_t>(value >> 8));
    }
    void u32(uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            u8(static_cast<uint8_t>((value >> shift) & 0xFF));
        }
    }
    // The conversion to unsigned keeps the two's complement pattern, so -1 goes out as FF FF FF FF
    // and Reader::i32 restores it.
    void i32(int32_t value) { u32(static_cast<uint32_t>(value)); }
    void f32(float value) { u32(engine::bitCast<uint32_t>(value)); }
    // Padding that brings a record up to its fixed wire size; the reader skips the same number of
    // bytes.
    void zeros(size_t count) { _out.insert(_out.end(), count, 0); }

private:
    std::vector<uint8_t>& _out;
};

// Reads little-endian fields; every read first checks that the bytes are there.
class Reader {
public:
    // Borrows the bytes without copying them, so the buffer must outlive the reader.
    Reader(const uint8_t* data, size_t size) : _data(data), _size(size) {}

    // Subtracting from the size avoids the overflow that _offset + count could have. It relies on
    // _offset never passing _size, which holds as long as reads and skips stay within what has
    // confirmed.
    bool has(size_t count) const { return _size - _offset >= count; }
    // Does no bounds check of its own: readSection confirms a section's full length before its
    // records are read.
    uint8_t u8() { return _data[_offset++]; }
    uint16_t u16() {
        // The low byte is read in its own statement because C++ does not fix the order in which
        // the operands of | are evaluated.
        const uint16_t low = u8();
        return static_cast<uint16_t>(low | (u8() << 8));
    }
    uint32_t u32() {
        uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            // The cast comes before the shift: a plain uint8_t would be promoted to signed int,
            // and a shift by 24 could reach its sign bit.
            value |= static_cast<uint32_t>(u8()) << shift;
        }
        return value;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    float f32() { return engine::bitCast<float>(u32()); }
    void skip(size_t count) { _offset += count; }

private:
    const uint8_t* _data;
    size_t _size;
    size_t _offset = 0;
};

// Reads one counted section into a temporary table; false when the data ends inside it.
template <typename Table, typename ReadRecord>
bool readSection(Reader& reader, size_t recordSize, Table& table, ReadRecord readRecord) {
    if (!reader.has(2)) {
        return false;
    }
    const uint16_t count = reader.u16();
    // Checks the whole section before the first insert: a count of 3 with 3-byte records needs 9
    // bytes. The largest product, 65535 records of 10 bytes, fits easily in size_t.
    if (!reader.has(static_cast<size_t>(count) * recordSize)) {
        return false;
    }
    for (uint16_t i = 0; i < count; ++i) {
        readRecord(reader, table);
    }
    return true;
}

}  // namespace

bool BattleMultiplayerUpdatePackage::isEmpty() const {
    return _towerShots.empty() && _elementShots.empty() && _effectUses.empty() && _elementHealth.empty() &&
           _monsterStates.empty();
}

void BattleMultiplayerUpdatePackage::clear() {
    _towerShots.clear();
    _elementShots.clear();
    _effectUses.clear();
    _elementHealth.clear();
    _monsterStates.clear();
}

// Must stay in step with what serialize writes. An empty package takes 10 bytes for its five
// counts; one tower shot and one monster state make it 10 + 3 + 10 = 23.
size_t BattleMultiplayerUpdatePackage::getSerializedSize() const {
    return NUM_SECTIONS * 2 + TOWER_SHOT_SIZE * _towerShots.size() +
           ELEMENT_SHOT_SIZE * _elementShots.size() + EFFECT_USE_SIZE * _effectUses.size() +
           ELEMENT_HEALTH_SIZE * _elementHealth.size() + MONSTER_STATE_SIZE * _monsterStates.size();
}

// Sections carry no tags, so their order here has to match the order in deserialize. Records
// follow the iteration order of the unordered maps, so two equal packages may give different
// bytes.
std::vector<uint8_t> BattleMultiplayerUpdatePackage::serialize() const {
    std::vector<uint8_t> bytes;
    bytes.reserve(getSerializedSize());
    Writer writer(bytes);

    // The tables hold at most one record per tower, element, effect and monster id, so the counts fit.
    writer.u16(static_cast<uint16_t>(_towerShots.size()));
    for (const auto& [tower, monsterId] : _towerShots) {
        writer.u8(tower);
        writer.u16(monsterId);
    }
    writer.u16(static_cast<uint16_t>(_elementShots.size()));
    for (const auto& [element, shot] : _elementShots) {
        writer.u8(element);
        writer.u8(shot.shotId);
        writer.u8(shot.pierceCount);
    }
    writer.u16(static_cast<uint16_t>(_effectUses.size()));
    for (const auto& [effect, use] : _effectUses) {
        writer.u8(effect);
        writer.u8(use.pathway);
        // One byte each for effect and pathway, these three and a 4-byte float add up to the 9 of
        // EFFECT_USE_SIZE.
        writer.zeros(3);
        writer.f32(use.position);
    }
    writer.u16(static_cast<uint16_t>(_elementHealth.size()));
    for (const auto& [element, health] : _elementHealth) {
        writer.u8(element);
        writer.i32(health);
    }
    writer.u16(static_cast<uint16_t>(_monsterStates.size()));
    for (const auto& [monsterId, state] : _monsterStates) {
        writer.u16(monsterId);
        writer.i32(state.health);
        writer.u8(state.lastElementShot);
        writer.u8(state.transformed);
        writer.u8(state.frozen);
        // Completes the 10 bytes of MONSTER_STATE_SIZE: 2 for the id, 4 for the health, 3 single
        // bytes and this one.
        writer.zeros(1);
    }
    return bytes;
}

bool BattleMultiplayerUpdatePackage::deserialize(const std::vector<uint8_t>& data) {
    return deserialize(data.data(), data.size());
}

bool BattleMultiplayerUpdatePackage::deserialize(const uint8_t* data, size_t size) {
    // Read into a scratch package so that a truncated one leaves nothing behind.
    BattleMultiplayerUpdatePackage read;
    // Null data counts as zero bytes, so the first section already fails and the call returns
    // false.
    Reader reader(data, data == nullptr ? 0 : size);
    // The && chain reads the sections from left to right and stops at the first one that is cut
    // short. If a key occurs twice in a section, the later record wins.
    const bool complete =
        readSection(reader, TOWER_SHOT_SIZE, read._towerShots,
                    [](Reader& r, TowerShots& table) {
                        // The key is read in a separate statement because an assignment evaluates
                        // its right side first: table[r.u8()] = r.u16() would take the id before
                        // the tower byte. Indices are stored as sent; Battle::multiplayerSync does
                        // the range checks for towers and elements.
                        const uint8_t tower = r.u8();
                        table[tower] = r.u16();
                    }) &&
        readSection(reader, ELEMENT_SHOT_SIZE, read._elementShots,
                    [](Reader& r, ElementShots& table) {
                        const uint8_t element = r.u8();
                        ShotData shot;
                        shot.shotId = r.u8();
                        shot.pierceCount = r.u8();
                        table[element] = shot;
                    }) &&
        readSection(reader, EFFECT_USE_SIZE, read._effectUses,
                    [](Reader& r, EffectUses& table) {
                        const uint8_t effect = r.u8();
                        EffectUse use;
                        use.pathway = r.u8();
                        r.skip(3);
                        use.position = r.f32();
                        table[effect] = use;
                    }) &&
        readSection(reader, ELEMENT_HEALTH_SIZE, read._elementHealth,
                    [](Reader& r, ElementHealth& table) {
                        // Key before value here too, for the same evaluation order. The health may
                        // be any int32_t; multiplayerSync clamps it.
                        const uint8_t element = r.u8();
                        table[element] = r.i32();
                    }) &&
        readSection(reader, MONSTER_STATE_SIZE, read._monsterStates, [](Reader& r, MonsterStates& table) {
            const uint16_t monsterId = r.u16();
            MonsterState state;
            state.health = r.i32();
            state.lastElementShot = r.u8();
            state.transformed = r.u8();
            state.frozen = r.u8();
            r.skip(1);
            table[monsterId] = state;
        });
    if (!complete) {
        engine::log("Battle update package truncated (%zu bytes), ignored", size);
        // Empties this package, not the scratch one, so a failed read also drops whatever the
        // tables held before the call.
        clear();
        return false;
    }
    *this = std::move(read);
    return true;
}
