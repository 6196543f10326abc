#pragma once

#include "platform/datapacket/fielddef.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace dpk {

namespace detail {
struct ColumnStore;
struct FilterNode;
} // namespace detail

// A filter text parsed once into an expression tree over a table's fields.
//
// Grammar (keywords and field names without regard to case):
//   expr    := and { OR and }
//   and     := unary { AND unary }
//   unary   := NOT unary | '(' expr ')' | compare
//   compare := operand ( '=' | '<>' | '<' | '>' | '<=' | '>=' ) operand
//            | operand IS [NOT] NULL
//   operand := field | number | '-' number | 'text with '' for a quote'
//
// A comparison with a null value is neither true nor false (so NOT of it is not true
// either); only rows for which the whole expression is true pass.
class Filter {
public:
    // Throws dpk::Error naming the text, the position (1-based) and the reason.
    Filter(const QString& text, const std::vector<FieldDef>& fields, bool caseInsensitive = false);
    ~Filter();
    Filter(Filter&&) noexcept;
    Filter& operator=(Filter&&) noexcept;

    const QString& text() const { return m_text; }
    bool matches(const detail::ColumnStore& store, std::uint32_t slot) const;

private:
    QString m_text;
    std::unique_ptr<detail::FilterNode> m_root;
};

} // namespace dpk
