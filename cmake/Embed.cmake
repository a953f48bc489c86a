# cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=name -P Embed.cmake
# Writes a C++ source that holds the bytes of INPUT as resources::SYMBOL, a std::string_view.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REGEX REPLACE "(('\\\\x[0-9a-f][0-9a-f]',){16})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}" "// Generated from ${INPUT}.\n#include <string_view>\n\nnamespace resources {\nnamespace {\nconst char ${SYMBOL}_bytes[] = {\n${bytes}\n'\\0'};\n}  // namespace\nextern const std::string_view ${SYMBOL}(${SYMBOL}_bytes, ${size});\n}  // namespace resources\n")
