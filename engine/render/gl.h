#pragma once
// The one header that brings in OpenGL. The renderer keeps to what OpenGL ES
// 3.0 / WebGL2 also offer, so the browser build compiles the same code.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#define FIELDLINE_GLES 1
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
#define FIELDLINE_GLES 0
#endif

#include <utility>

namespace engine::render {

// Owns one GL object name and deletes it with `Delete`.
template <void (*Delete)(GLuint)>
class GlName {
 public:
  GlName() = default;
  explicit GlName(GLuint id) : id_(id) {}
  ~GlName() { reset(); }
  GlName(GlName&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
  GlName& operator=(GlName&& o) noexcept {
    if (this != &o) {
      reset();
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }
  GlName(const GlName&) = delete;
  GlName& operator=(const GlName&) = delete;
  GLuint get() const { return id_; }
  explicit operator bool() const { return id_ != 0; }
  void reset() {
    if (id_) Delete(id_);
    id_ = 0;
  }

 private:
  GLuint id_ = 0;
};

namespace gldelete {
inline void Buffer(GLuint id) { glDeleteBuffers(1, &id); }
inline void VertexArray(GLuint id) { glDeleteVertexArrays(1, &id); }
inline void Texture(GLuint id) { glDeleteTextures(1, &id); }
inline void Program(GLuint id) { glDeleteProgram(id); }
inline void Shader(GLuint id) { glDeleteShader(id); }
inline void Framebuffer(GLuint id) { glDeleteFramebuffers(1, &id); }
inline void Renderbuffer(GLuint id) { glDeleteRenderbuffers(1, &id); }
}  // namespace gldelete

using GlBuffer = GlName<gldelete::Buffer>;
using GlVertexArray = GlName<gldelete::VertexArray>;
using GlTexture = GlName<gldelete::Texture>;
using GlProgram = GlName<gldelete::Program>;
using GlShader = GlName<gldelete::Shader>;
using GlFramebuffer = GlName<gldelete::Framebuffer>;
using GlRenderbuffer = GlName<gldelete::Renderbuffer>;

inline GLuint GenBuffer() {
  GLuint id = 0;
  glGenBuffers(1, &id);
  return id;
}
inline GLuint GenVertexArray() {
  GLuint id = 0;
  glGenVertexArrays(1, &id);
  return id;
}
inline GLuint GenTexture() {
  GLuint id = 0;
  glGenTextures(1, &id);
  return id;
}

}  // namespace engine::render
