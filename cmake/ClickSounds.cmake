# Makes the movie's built-in click and key sounds with sox and writes them, as WAV files held in
# byte arrays, into the C++ source OUT. Run as `cmake -DSOX=... -DWORK=dir -DOUT=file -P`.
# Each sound is a short synthesised tick: filtered noise for the keys, a falling tone with noise
# for the mouse button. All are 16-bit mono at 22050 Hz.
set(sounds
  "IDR_CLICK_DOWN|synth 0.030 pinknoise synth 0.030 sine mix 1800-900 highpass 700 fade q 0.001 0.030 0.026 gain -6"
  "IDR_CLICK_UP|synth 0.022 pinknoise synth 0.022 sine mix 2600-1500 highpass 1000 fade q 0.001 0.022 0.019 gain -9"
  "IDR_KEY1_DOWN|synth 0.040 brownnoise bandpass 1400 1.2q fade q 0.001 0.040 0.034 gain 8"
  "IDR_KEY2_DOWN|synth 0.036 brownnoise bandpass 1900 1.4q fade q 0.001 0.036 0.030 gain 8"
  "IDR_KEY1_UP|synth 0.028 pinknoise bandpass 2600 2q fade q 0.001 0.028 0.024 gain 5"
  "IDR_KEY2_UP|synth 0.026 pinknoise bandpass 3200 2q fade q 0.001 0.026 0.022 gain 4"
)
file(MAKE_DIRECTORY "${WORK}")
set(body "// Made by cmake/ClickSounds.cmake from sox; do not edit.\n")
string(APPEND body "#include \"publish/ClickSoundData.h\"\n\n")
set(table "")
foreach(entry IN LISTS sounds)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 effects)
  separate_arguments(effects UNIX_COMMAND "${effects}")
  set(wav "${WORK}/${name}.wav")
  execute_process(
    COMMAND "${SOX}" -R -n -r 22050 -c 1 -b 16 -e signed-integer "${wav}" ${effects}
    RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "sox could not make ${name}: ${error}")
  endif()
  file(READ "${wav}" hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR size "${hexLength} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "static const unsigned char k${name}[${size}] = {${bytes}};\n")
  string(APPEND table "    {\"${name}\", {k${name}, ${size}}},\n")
endforeach()
string(APPEND body "\nconst std::array<SClickSoundData, 6>& ClickSoundTable() {\n")
string(APPEND body "    static const std::array<SClickSoundData, 6> table = {{\n${table}    }};\n")
string(APPEND body "    return table;\n}\n")
file(WRITE "${OUT}.tmp" "${body}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
