// Sections:
//   shaders and buffers
//   the renderer's GL objects
//   the frame
//   offscreen targets and pictures

#include "engine/render/renderer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>

#include <stb/stb_image_write.h>

#include "engine/render/draw_list.h"
#include "engine/render/gl.h"
#include "engine/render/meshes.h"
#include "engine/render/scene_collector.h"
#include "engine/render/shaders.h"

namespace engine::render {

namespace {

// --- shaders and buffers -------------------------------------------------------------------------

GlShader Compile(GLenum type, const std::string& source, const char* what) {
  // The wrapper owns the shader from here on, so the throw below also deletes it.
  GlShader shader(glCreateShader(type));
  const char* text = source.c_str();
  glShaderSource(shader.get(), 1, &text, nullptr);
  glCompileShader(shader.get());
  GLint ok = 0;
  glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader.get(), sizeof log, nullptr, log);
    throw RenderError(std::string("renderer: the ") + what + " shader does not compile: " + log);
  }
  return shader;
}

// Whether the current context is OpenGL ES (WebGL2 in a browser), whose
// shaders take the ES version line.
bool ContextIsEs() {
  if (FIELDLINE_GLES) return true;
  // glGetString gives null when no context is current, which counts as not ES. An ES version
  // string starts with "OpenGL ES", a desktop one with its number; rfind with position 0 looks at
  // the very start only.
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return version && std::string(version).rfind("OpenGL ES", 0) == 0;
}

// Compiles both stages for the same kind of context and links them. The shader wrappers delete
// their names on return; GL keeps an attached shader alive until its program goes, so the returned
// program stays whole.
GlProgram Link(const char* vertex, const char* fragment, const char* what) {
  const bool es = ContextIsEs();
  const GlShader vs = Compile(GL_VERTEX_SHADER, shaders::WithVersion(vertex, es), what);
  const GlShader fs = Compile(GL_FRAGMENT_SHADER, shaders::WithVersion(fragment, es), what);
  GlProgram program(glCreateProgram());
  glAttachShader(program.get(), vs.get());
  glAttachShader(program.get(), fs.get());
  glLinkProgram(program.get());
  GLint ok = 0;
  glGetProgramiv(program.get(), GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(program.get(), sizeof log, nullptr, log);
    throw RenderError(std::string("renderer: the ") + what + " shaders do not link: " + log);
  }
  return program;
}

// A stream buffer that keeps its storage and grows when a frame needs more.
struct StreamBuffer {
  // The name is generated as the struct is constructed, so a GL context must already be current
  // then. No storage exists until the first Upload.
  GlBuffer buffer{GenBuffer()};
  std::size_t capacity = 0;

  // Leaves the buffer bound to `target`. Growth at least doubles the capacity: from 1000 bytes, a
  // need of 1200 gives 2000, a need of 5000 gives 5000. glBufferData replaces the storage under
  // the same name, so vertex arrays that recorded the buffer stay valid.
  void Upload(GLenum target, const void* data, std::size_t bytes) {
    glBindBuffer(target, buffer.get());
    if (bytes > capacity) {
      capacity = std::max(bytes, capacity * 2);
      glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    // Only the first `bytes` are rewritten and what lies beyond is stale or undefined, so a draw
    // must not read more elements than were just uploaded.
    if (bytes) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
  }
};

// While a buffer is bound, GL reads its pointer arguments as byte offsets into that buffer.
const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

}  // namespace

// --- the renderer's GL objects -------------------------------------------------------------------

// The mesh passes: opaque (back faces culled), mirrored (both sides) and
// transparent (blended, both sides, after everything opaque).
constexpr std::size_t kPasses = 3;

struct Renderer::Gpu {
  Gpu(const LookCatalog& looks, const RendererOptions& options)
      : collector(looks, font), background(options.background), lighting(options.lighting) {}

  // Must stay declared before `collector`: members are constructed in declaration order, and the
  // collector's constructor is handed this font.
  FontAtlas font;
  SceneCollector collector;
  Color background;
  Lighting lighting;
  // Kept between frames: the Last... accessors read it after Render.
  DrawList list;

  GlProgram meshProgram;
  // -1 is the location GL silently ignores, so a uniform the linker dropped does no harm when it
  // is set.
  GLint uViewProjection = -1, uToLight = -1, uToCamera = -1, uSun = -1, uSky = -1, uBounce = -1;
  struct PrimitiveBatch {
    GlBuffer vertices;
    GlBuffer indices;
    GLsizei indexCount = 0;
    // Opaque, mirrored and transparent instances each have their own buffer and layout.
    std::array<GlVertexArray, kPasses> vao;
    std::array<StreamBuffer, kPasses> instances;
  };
  std::array<PrimitiveBatch, kPrimitiveCount> primitives;

  GlProgram uiProgram;
  GLint uScreen = -1, uAtlas = -1;
  GlVertexArray uiVao;
  StreamBuffer uiVertices;
  GlBuffer uiIndices;
  // How many quads `uiIndices` holds indices for. It must return to 0 whenever that buffer is
  // replaced.
  std::size_t uiIndexQuads = 0;
  GlTexture atlas;
};

// Needs a current GL context, since building Gpu already generates buffer names. If
// CreateGlObjects throws, gpu_ is destroyed during unwinding and the names made so far are
// deleted.
Renderer::Renderer(const LookCatalog& looks, const RendererOptions& options)
    : gpu_(std::make_unique<Gpu>(looks, options)) {
  CreateGlObjects();
}

// Call with the new context current. The font, collector, background and lighting live in ordinary
// memory and carry over, so only GL objects are rebuilt.
void Renderer::RecreateGlObjects() {
  Gpu& g = *gpu_;
  // The old names belong to a lost context: let them go (a browser may warn
  // that they are not its own), forget the errors that raises, and make new
  // buffers, arrays, programs and the atlas texture.
  for (Gpu::PrimitiveBatch& batch : g.primitives) batch = Gpu::PrimitiveBatch{};
  g.meshProgram = GlProgram{};
  g.uiProgram = GlProgram{};
  g.uiVao = GlVertexArray{};
  g.uiVertices = StreamBuffer{};
  g.uiIndices = GlBuffer{};
  // Otherwise Render would take the new, empty index buffer for one already filled and would not
  // write the pattern.
  g.uiIndexQuads = 0;
  g.atlas = GlTexture{};
  // An error left pending would make the check at the end of CreateGlObjects throw. The limit of
  // 64 ends the loop even if the context goes on reporting errors.
  for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
  }
  CreateGlObjects();
}

// Shared by the constructor and RecreateGlObjects. The stream buffers must already have their
// names, because this only wires them into the vertex arrays.
void Renderer::CreateGlObjects() {
  Gpu& g = *gpu_;
  g.meshProgram = Link(shaders::kMeshVertex, shaders::kMeshFragment, "mesh");
  const GLuint mp = g.meshProgram.get();
  // Locations belong to one linked program, so they are asked for again after each link.
  g.uViewProjection = glGetUniformLocation(mp, "u_viewProjection");
  g.uToLight = glGetUniformLocation(mp, "u_toLight");
  g.uToCamera = glGetUniformLocation(mp, "u_toCamera");
  g.uSun = glGetUniformLocation(mp, "u_sun");
  g.uSky = glGetUniformLocation(mp, "u_sky");
  g.uBounce = glGetUniformLocation(mp, "u_bounce");

  for (std::size_t p = 0; p < kPrimitiveCount; ++p) {
    Gpu::PrimitiveBatch& batch = g.primitives[p];
    const MeshData mesh = BuildPrimitive(static_cast<Primitive>(p));
    batch.indexCount = static_cast<GLsizei>(mesh.indices.size());
    batch.vertices = GlBuffer(GenBuffer());
    batch.indices = GlBuffer(GenBuffer());
    glBindBuffer(GL_ARRAY_BUFFER, batch.vertices.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.positions.size() * sizeof(Vec3)),
                 mesh.positions.data(), GL_STATIC_DRAW);
    // A vertex array records which buffer feeds each attribute. With one per pass, Render switches
    // instance buffers by binding a vertex array and need not set the attributes again.
    for (std::size_t k = 0; k < kPasses; ++k) {
      batch.vao[k] = GlVertexArray(GenVertexArray());
      glBindVertexArray(batch.vao[k].get());
      // The element buffer binding is part of the vertex array's state, so it is made again for
      // each pass, after the array is bound. The indices themselves are uploaded once, in the
      // first pass.
      if (k == 0) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batch.indices.get());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint16_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
      } else {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batch.indices.get());
      }
      glBindBuffer(GL_ARRAY_BUFFER, batch.vertices.get());
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), Offset(0));
      // glVertexAttribPointer captures the buffer bound at that moment, so this bind has to come
      // between the corner attribute and the instance attributes. The buffer may still be without
      // storage here.
      glBindBuffer(GL_ARRAY_BUFFER, batch.instances[k].buffer.get());
      // A matrix attribute takes one location per column: column c goes to location 1 + c, so
      // column 2 is location 3, two Vec4 past the start of `model`. Divisor 1 advances it once per
      // instance instead of once per vertex.
      for (GLuint c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(1 + c);
        glVertexAttribPointer(1 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              Offset(offsetof(Instance, model) + c * sizeof(Vec4)));
        glVertexAttribDivisor(1 + c, 1);
      }
      glEnableVertexAttribArray(5);
      // Normalised: a byte of 255 reaches the shader as 1.0, and 0 as 0.0.
      glVertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Instance), Offset(offsetof(Instance, color)));
      glVertexAttribDivisor(5, 1);
    }
  }

  g.uiProgram = Link(shaders::kUiVertex, shaders::kUiFragment, "interface");
  g.uScreen = glGetUniformLocation(g.uiProgram.get(), "u_screen");
  g.uAtlas = glGetUniformLocation(g.uiProgram.get(), "u_atlas");
  g.uiVao = GlVertexArray(GenVertexArray());
  g.uiIndices = GlBuffer(GenBuffer());
  // Bound before the index buffer so that the array records it. Render relies on this when it
  // refills the indices with only the vertex array bound.
  glBindVertexArray(g.uiVao.get());
  glBindBuffer(GL_ARRAY_BUFFER, g.uiVertices.buffer.get());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.uiIndices.get());
  struct Attr {
    GLint size;
    GLenum type;
    GLboolean normalised;
    std::size_t offset;
  };
  // An entry's place in this table is its attribute location, so the order has to match the
  // locations in the interface's vertex shader.
  const Attr attrs[] = {{2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, position)},
                        {2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, uv)},
                        {4, GL_FLOAT, GL_FALSE, offsetof(UiVertex, local)},
                        {4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(UiVertex, color)},
                        {1, GL_FLOAT, GL_FALSE, offsetof(UiVertex, mode)},
                        {4, GL_FLOAT, GL_FALSE, offsetof(UiVertex, params)}};
  for (GLuint i = 0; i < std::size(attrs); ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, attrs[i].size, attrs[i].type, attrs[i].normalised, sizeof(UiVertex),
                          Offset(attrs[i].offset));
  }
  // Unbound so that a later element buffer bind cannot alter the interface's vertex array.
  glBindVertexArray(0);

  g.atlas = GlTexture(GenTexture());
  glBindTexture(GL_TEXTURE_2D, g.atlas.get());
  // Rows are packed without padding, one byte a pixel. Under GL's default alignment of 4, a
  // 1022-pixel row would be read as 1024 bytes and the rows would drift.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, g.font.Width(), g.font.Height(), 0, GL_RED, GL_UNSIGNED_BYTE,
               g.font.Pixels().data());
  // GL's default minifying filter expects mipmaps. With only level 0 uploaded, the texture would
  // be incomplete without this line.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Error flags persist until read, so this one check covers the calls above, and also trips on an
  // error the caller left pending.
  if (glGetError() != GL_NO_ERROR) throw RenderError("renderer: setting up the GL objects failed");
}

// Defaulted here, where Gpu is a complete type, as unique_ptr needs to delete it. The GL context
// must still be current, because the wrappers delete their names.
Renderer::~Renderer() = default;

// --- the frame -----------------------------------------------------------------------------------

const std::vector<Rect>& Renderer::LastLabelBoxes() const { return gpu_->list.labelBoxes; }
// Refers into the draw list that Render passes to the collector again each frame; copy what must
// outlast the next Render.
const std::vector<DrawnText>& Renderer::LastTexts() const { return gpu_->list.texts; }

const std::vector<std::string>& Renderer::UnknownMeshIds() const { return gpu_->collector.UnknownIds(); }

// Draws into whichever framebuffer is bound, so bind a RenderTarget first to render offscreen. The
// order is clear, opaque, mirrored, transparent, then the interface on top.
void Renderer::Render(const Scene& scene, int width, int height) {
  const auto start = std::chrono::steady_clock::now();
  Gpu& g = *gpu_;
  DrawList& list = g.list;
  g.collector.Collect(scene, list);
  int draws = 0;

  glViewport(0, 0, width, height);
  // The depth mask also governs glClear: with it off, the old depth values would survive the
  // clear.
  glDepthMask(GL_TRUE);
  glClearColor(g.background.r, g.background.g, g.background.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  if (list.hasCamera) {
    // The world fills the camera's view, the bottom of the screen.
    const float viewShare = list.screenHeight > 0 ? list.viewHeight / static_cast<float>(list.screenHeight) : 1.0f;
    // The viewport's origin is bottom-left, so shortening it leaves the strip at the top. A
    // viewHeight of 900 on a screen of 1000, drawn 500 pixels high, gives 450.
    glViewport(0, 0, width, static_cast<GLsizei>(std::lround(static_cast<float>(height) * std::clamp(viewShare, 0.0f, 1.0f))));
    glEnable(GL_DEPTH_TEST);
    // At equal depth the later draw wins, where GL's default, GL_LESS, would keep the earlier one.
    glDepthFunc(GL_LEQUAL);
    glUseProgram(g.meshProgram.get());
    const Mat4 vp = list.projection * list.view;
    glUniformMatrix4fv(g.uViewProjection, 1, GL_FALSE, &vp[0][0]);
    const Lighting& light = g.lighting;
    glUniform3fv(g.uToLight, 1, &light.toLight[0]);
    glUniform3fv(g.uToCamera, 1, &list.toCamera[0]);
    glUniform3fv(g.uSun, 1, &light.sun[0]);
    glUniform3fv(g.uSky, 1, &light.sky[0]);
    glUniform3fv(g.uBounce, 1, &light.bounce[0]);
    // Faces wind counter-clockwise seen from outside; the view may mirror that
    // (ours turns the camera's +z look into the usual -z), which turns the
    // winding on screen.
    const float handedness = glm::determinant(glm::mat3(list.view));
    // A view that only negates z has determinant -1, so outward faces appear clockwise and GL_CW
    // makes them count as front.
    glFrontFace(handedness < 0.0f ? GL_CW : GL_CCW);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    for (std::size_t pass = 0; pass < kPasses; ++pass) {
      const auto& lists = pass == 0 ? list.opaque : pass == 1 ? list.mirrored : list.transparent;
      // Only the first pass culls. A mirroring transform reverses an instance's winding, so
      // culling there would remove its outward faces.
      if (pass == 0) {
        glEnable(GL_CULL_FACE);
      } else {
        glDisable(GL_CULL_FACE);
      }
      if (pass == 2) {
        glEnable(GL_BLEND);
        // Alpha has its own source factor so that an opaque target stays opaque: alpha 0.5 over
        // 1.0 gives 0.5 + 1.0 * 0.5 = 1.0, whereas GL_SRC_ALPHA would give 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Transparent faces are still tested against the opaque depth, but without writing their
        // own they do not hide one another.
        glDepthMask(GL_FALSE);
      }
      for (std::size_t p = 0; p < kPrimitiveCount; ++p) {
        const auto& instances = lists[p];
        if (instances.empty()) continue;
        Gpu::PrimitiveBatch& batch = g.primitives[p];
        batch.instances[pass].Upload(GL_ARRAY_BUFFER, instances.data(), instances.size() * sizeof(Instance));
        glBindVertexArray(batch.vao[pass].get());
        glDrawElementsInstanced(GL_TRIANGLES, batch.indexCount, GL_UNSIGNED_SHORT, Offset(0),
                                static_cast<GLsizei>(instances.size()));
        ++draws;
      }
    }
    // Undoes the pass state, which would otherwise leak into the interface and into whatever draws
    // next.
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glViewport(0, 0, width, height);
  }

  if (!list.batches.empty()) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(g.uiProgram.get());
    // The interface is laid out in the draw list's screen size, which may differ from the target's
    // width and height; the viewport does the scaling. Clamped to 1 so that the shader is not
    // given a zero size.
    glUniform2f(g.uScreen, static_cast<float>(std::max(list.screenWidth, 1)),
                static_cast<float>(std::max(list.screenHeight, 1)));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.atlas.get());
    glUniform1i(g.uAtlas, 0);
    glBindVertexArray(g.uiVao.get());
    g.uiVertices.Upload(GL_ARRAY_BUFFER, list.vertices.data(), list.vertices.size() * sizeof(UiVertex));
    const std::size_t quads = list.QuadCount();
    if (quads > g.uiIndexQuads) {
      // Two triangles a quad; the pattern never changes, so it is written only when it must grow.
      g.uiIndexQuads = std::max(quads, g.uiIndexQuads * 2);
      std::vector<GLuint> indices(g.uiIndexQuads * 6);
      for (std::size_t q = 0; q < g.uiIndexQuads; ++q) {
        // Each quad owns four consecutive vertices in order around its edge. Quad 2 starts at
        // vertex 8 and becomes 8, 9, 10 and 8, 10, 11.
        const auto b = static_cast<GLuint>(q * 4);
        const GLuint quad[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
        std::copy(quad, quad + 6, indices.begin() + static_cast<std::ptrdiff_t>(q * 6));
      }
      // Goes into `uiIndices`, because the vertex array bound above carries that binding.
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                   GL_STATIC_DRAW);
    }
    for (const UiBatch& b : list.batches) {
      if (!b.quadCount) continue;
      // Six indices a quad, with the start given in bytes: firstQuad 3 begins at 3 * 6 * 4 = 72.
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                     Offset(b.firstQuad * 6 * sizeof(GLuint)));
      ++draws;
    }
    glDisable(GL_BLEND);
  }
  glBindVertexArray(0);

  stats_.drawCalls = draws;
  stats_.instances = list.InstanceCount();
  stats_.quads = list.QuadCount();
  // Covers collecting the scene and issuing the GL calls; the GPU may still be drawing when this
  // is taken.
  stats_.cpuMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Reads from the framebuffer bound for reading, four bytes a pixel, bottom row first. A
// non-positive size returns false and leaves `rgba` as it was.
bool Renderer::ReadPixels(int x, int y, int width, int height, std::vector<std::uint8_t>& rgba) const {
  if (width <= 0 || height <= 0) return false;
  rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // An error still pending from earlier GL calls also gives false, even if this read succeeded.
  return glGetError() == GL_NO_ERROR;
}

// --- offscreen targets and pictures --------------------------------------------------------------

struct RenderTarget::Gpu {
  GlFramebuffer framebuffer;
  GlRenderbuffer color;
  GlRenderbuffer depth;
};

// The generated names go to their owners at once, so the throw at the end deletes them. Afterwards
// the default framebuffer is bound, whatever was bound before.
RenderTarget::RenderTarget(int width, int height)
    : gpu_(std::make_unique<Gpu>()), width_(width), height_(height) {
  GLuint ids[2] = {};
  glGenRenderbuffers(2, ids);
  gpu_->color = GlRenderbuffer(ids[0]);
  gpu_->depth = GlRenderbuffer(ids[1]);
  glBindRenderbuffer(GL_RENDERBUFFER, ids[0]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, ids[1]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  GLuint fb = 0;
  glGenFramebuffers(1, &fb);
  gpu_->framebuffer = GlFramebuffer(fb);
  glBindFramebuffer(GL_FRAMEBUFFER, fb);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, ids[0]);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, ids[1]);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // Done before the check below so that a failed target is not left bound.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) throw RenderError("renderer: the offscreen framebuffer is incomplete");
}

RenderTarget::~RenderTarget() = default;

// Sets no viewport; Render sets its own from the size it is given, which should be this target's.
void RenderTarget::Bind() const { glBindFramebuffer(GL_FRAMEBUFFER, gpu_->framebuffer.get()); }

void RenderTarget::BindDefault() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

// Takes rows bottom-up, as ReadPixels returns them. A buffer shorter than width * height * 4 is
// refused (2 x 2 needs 16 bytes); a longer one is accepted and its tail ignored.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    return false;
  }
  // PNG rows run top-down; GL gives them bottom-up.
  const auto stride = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> flipped(stride * static_cast<std::size_t>(height));
  for (int row = 0; row < height; ++row) {
    // With height 3, output row 0 comes from source row 2, row 1 from row 1 and row 2 from row 0.
    std::copy_n(rgba.begin() + static_cast<std::ptrdiff_t>(stride * static_cast<std::size_t>(height - 1 - row)), stride,
                flipped.begin() + static_cast<std::ptrdiff_t>(stride * static_cast<std::size_t>(row)));
  }
  return stbi_write_png(path.c_str(), width, height, 4, flipped.data(), static_cast<int>(stride)) != 0;
}

}  // namespace engine::render
