/*
 * Holds the GLSL source of two shader pairs: one for instanced scene meshes, one for interface
 * quads. The bodies carry no version line; WithVersion puts the one for desktop GL or ES in front.
 * The stages of a pair are joined by matching out and in names, and the layout locations and u_
 * uniforms fix what the calling code must supply, so a change to any of them needs the same change
 * on the other side.
 */
#include "engine/render/shaders.h"

namespace engine::render::shaders {

// GLSL accepts a version directive only ahead of all other code, so the line goes in front and
// `body` must not bring its own. The ES branch also sets precisions because fragment shaders there
// have no default one for float and would not compile without it.
std::string WithVersion(std::string_view body, bool es) {
  std::string s = es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
  s += body;
  return s;
}

// Instanced primitives: one world matrix and colour per instance.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_model0;
layout(location = 2) in vec4 a_model1;
layout(location = 3) in vec4 a_model2;
layout(location = 4) in vec4 a_model3;
layout(location = 5) in vec4 a_color;
uniform mat4 u_viewProjection;
out vec3 v_world;
out vec4 v_color;
void main() {
  vec4 world = mat4(a_model0, a_model1, a_model2, a_model3) * vec4(a_position, 1.0);
  v_world = world.xyz;
  v_color = a_color;
  gl_Position = u_viewProjection * world;
}
)";

// Flat shading: each face's normal comes from the slope of its own surface,
// so meshes need no normals and scaled or mirrored parts shade right.
const char* const kMeshFragment = R"(
in vec3 v_world;
in vec4 v_color;
uniform vec3 u_toLight;
uniform vec3 u_toCamera;
uniform vec3 u_sun;
uniform vec3 u_sky;
uniform vec3 u_bounce;
out vec4 o_color;
void main() {
  vec3 n = cross(dFdx(v_world), dFdy(v_world));
  float len = length(n);
  n = len > 1e-12 ? n / len : u_toCamera;
  if (dot(n, u_toCamera) < 0.0) n = -n;
  float diffuse = max(dot(n, u_toLight), 0.0);
  vec3 ambient = mix(u_bounce, u_sky, n.y * 0.5 + 0.5);
  o_color = vec4(v_color.rgb * (ambient + u_sun * diffuse), v_color.a);
}
)";

// Interface quads in screen pixels: boxes, glyphs and the coin, one shader
// so that a whole canvas is one draw in hierarchy order.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_local;
layout(location = 3) in vec4 a_color;
layout(location = 4) in float a_mode;
layout(location = 5) in vec4 a_params;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_local;
out vec4 v_color;
flat out float v_mode;
flat out vec4 v_params;
void main() {
  v_uv = a_uv;
  v_local = a_local;
  v_color = a_color;
  v_mode = a_mode;
  v_params = a_params;
  gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(
in vec2 v_uv;
in vec4 v_local;
in vec4 v_color;
flat in float v_mode;
flat in vec4 v_params;
uniform sampler2D u_atlas;
out vec4 o_color;

// Signed distance (pixels) to a box of half size `halfSize` with round corners.
float RoundBox(vec2 p, vec2 halfSize, float radius) {
  vec2 q = abs(p) - (halfSize - vec2(radius));
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}

void main() {
  vec2 p = v_local.xy;
  vec2 halfSize = v_local.zw;
  // Radial fill: keep what lies within the filled angle, clockwise from the start.
  if (v_params.z >= 0.0) {
    float a = atan(-p.x, -p.y);  // 0 at the bottom, growing clockwise on screen
    float turn = fract((a - v_params.w) / 6.28318530718 + 1.0);
    if (turn > v_params.z) discard;
  }
  vec4 c = v_color;
  if (v_mode < 0.5) {
    float radius = min(v_params.x, min(halfSize.x, halfSize.y));
    float d = RoundBox(p, halfSize, radius);
    c.a *= clamp(0.5 - d, 0.0, 1.0);
    // A soft bevel: the lower part of the shape a little darker.
    float t = clamp((p.y + halfSize.y) / max(2.0 * halfSize.y, 1.0), 0.0, 1.0);
    c.rgb *= mix(1.0 - v_params.y, 1.0, smoothstep(0.0, 0.3, t));
  } else if (v_mode < 1.5) {
    float d = texture(u_atlas, v_uv).r;
    float w = max(fwidth(d) * 0.75, 1e-4);
    float fill = smoothstep(0.5 - w, 0.5 + w, d);
    float outline = v_params.x;
    if (outline > 0.0) {
      float outer = smoothstep(0.5 - outline - w, 0.5 - outline + w, d);
      c = vec4(mix(vec3(0.12, 0.09, 0.05), c.rgb, fill), c.a * outer);
    } else {
      c.a *= fill;
    }
  } else {
    // The coin: gold face, darker rim, an inner ring and a shine.
    float r = length(p) / max(min(halfSize.x, halfSize.y), 1.0);
    float px = 1.0 / max(min(halfSize.x, halfSize.y), 1.0);
    vec3 face = vec3(1.0, 0.80, 0.22);
    vec3 rim = vec3(0.82, 0.52, 0.08);
    vec3 col = mix(face, rim, smoothstep(0.80 - px, 0.80 + px, r));
    float ring = smoothstep(0.56 - px, 0.56 + px, r) * (1.0 - smoothstep(0.64 - px, 0.64 + px, r));
    col = mix(col, rim, ring * 0.8);
    vec2 shine = p / max(min(halfSize.x, halfSize.y), 1.0) - vec2(-0.3, 0.3);
    col = mix(col, vec3(1.0, 0.95, 0.7), (1.0 - smoothstep(0.0, 0.28, length(shine))) * 0.6);
    c = vec4(col, c.a * clamp((1.0 - r) / px, 0.0, 1.0));
  }
  if (c.a <= 0.0) discard;
  o_color = c;
}
)";

}  // namespace engine::render::shaders
