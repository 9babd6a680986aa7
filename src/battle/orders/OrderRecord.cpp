/*
 * Converts an order record to its fixed 140 bytes and back by running one templated field walk
 * with a writing or a reading adapter, so both directions keep the same field order.
 */
#include "battle/orders/OrderRecord.h"

#include "world/state/RecordBytes.h"

namespace {

// The one field list of the record, walked by the writer and the reader alike.
template <class Record, class Io>
void VisitOrderRecord(Record& record, Io& io) {
  io.I32(record.kind);
  io.I32(record.tick);
  io.I32(record.owner);
  io.U32(record.seedBefore);
  io.U32(record.seedAfter);
  io.I32(record.function);
  for (auto& arg : record.args) io.I32(arg);
  io.Script(record.scriptId);
  io.Bytes(record.name, sizeof record.name);
}

struct TWrite {
  CRecordWriter out;
  void I32(std::int32_t v) { out.I32(v); }
  void U32(std::uint32_t v) { out.U32(v); }
  // A script exists only in memory.
  void Script(std::uint32_t) { out.U32(0); }
  void Bytes(const char* data, std::size_t size) { out.Bytes(data, size); }
};

struct TRead {
  CRecordReader in;
  void I32(std::int32_t& v) { v = in.I32(); }
  void U32(std::uint32_t& v) { v = in.U32(); }
  void Script(std::uint32_t& id) {
    // Stepping over the four bytes keeps the name at offset 76, and a stored value never becomes
    // an id.
    in.Skip(4);
    id = 0;
  }
  void Bytes(char* data, std::size_t size) { in.Bytes(data, size); }
};

// Six fields, 12 arguments and the script slot make 19 x 4 = 76 bytes, and the 64 of the name
// bring it to 140.
static_assert(sizeof(std::int32_t) * (6 + ORDER_ARG_COUNT + 1) + ORDER_NAME_SIZE == ORDER_RECORD_SIZE,
              "the order record's fields fill its 140 bytes");

}  // namespace

void WriteOrderRecord(const TOrderRecord& record, std::uint8_t (&bytes)[ORDER_RECORD_SIZE]) {
  TWrite io{CRecordWriter(bytes)};
  VisitOrderRecord(record, io);
}

TOrderRecord ReadOrderRecord(const std::uint8_t (&bytes)[ORDER_RECORD_SIZE]) {
  TOrderRecord record;
  TRead io{CRecordReader(bytes)};
  VisitOrderRecord(record, io);
  // The bytes may hold 64 characters without an end; the last one is given up for it.
  record.name[ORDER_NAME_SIZE - 1] = '\0';
  return record;
}
