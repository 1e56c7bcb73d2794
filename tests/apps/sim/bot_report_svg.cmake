# A short greedy run's chart opened in headless Chromium: the file loads on
# its own, its three curves are drawn with length, and a screenshot of it is
# kept next to the run (report.png).
file(REMOVE_RECURSE ${DIR})
execute_process(COMMAND ${SIM} --bot greedy --hours 0.25 --dt 0.1 --report ${DIR}
                RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the greedy bot failed (${status}): ${err}")
endif()
foreach(f run.csv summary.json report.svg)
  if(NOT EXISTS ${DIR}/${f})
    message(FATAL_ERROR "the run wrote no ${f}")
  endif()
endforeach()

execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
set(flags --headless --disable-gpu --no-first-run --disable-background-networking --disable-component-update
          --disable-sync --user-data-dir=${DIR}/browser-profile)
if(uid STREQUAL "0")
  list(APPEND flags --no-sandbox)
endif()

execute_process(COMMAND ${CHROMIUM} ${flags} --window-size=1000,600 --screenshot=${DIR}/report.png
                        file://${DIR}/report.svg
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET TIMEOUT 120)
if(NOT status EQUAL 0 OR NOT EXISTS ${DIR}/report.png)
  message(FATAL_ERROR "Chromium did not draw the chart (${status})")
endif()
file(SIZE ${DIR}/report.png png_size)
if(png_size LESS 10000)
  message(FATAL_ERROR "the screenshot is nearly empty (${png_size} bytes)")
endif()

# The same chart in a page that measures what the browser laid out.
file(READ ${DIR}/report.svg svg)
file(WRITE ${DIR}/check.html "<!doctype html><html><body>${svg}<pre id=\"out\">not run</pre><script>
const curves = [...document.querySelectorAll('polyline.curve')];
const long = curves.filter(c => c.getTotalLength() > 200 && c.getBBox().width > 400);
document.getElementById('out').textContent = 'curves ' + curves.length + ' drawn ' + long.length;
</script></body></html>\n")
execute_process(COMMAND ${CHROMIUM} ${flags} --dump-dom file://${DIR}/check.html
                RESULT_VARIABLE status OUTPUT_VARIABLE dom ERROR_QUIET TIMEOUT 120)
if(NOT dom MATCHES "curves 3 drawn 3")
  string(REGEX MATCH "<pre id=\"out\">[^<]*" seen "${dom}")
  message(FATAL_ERROR "the chart's curves are not all drawn: ${seen} (${status})")
endif()
message(STATUS "chart drawn: ${DIR}/report.png")
