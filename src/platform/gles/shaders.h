#pragma once
// The renderer's shaders, GLSL ES 3.00.

namespace platform::gles::shaders {

// Meshes, particles and caption cells: one instanced program. Soft wrapped key light, a cool sky /
// warm ground ambient, an optional rim, the ball's blob shadow on upward faces, distance fog.
inline constexpr const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec3 iNormal0;
layout(location = 7) in vec3 iNormal1;
layout(location = 8) in vec3 iNormal2;
layout(location = 9) in vec4 iColor;
layout(location = 10) in vec4 iParams;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec4 vParams;
out vec3 vLocal;
out vec3 vScale;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vLocal = aPosition;
    vScale = vec3(length(iModel0.xyz), length(iModel1.xyz), length(iModel2.xyz));
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
    vColor = iColor;
    vParams = iParams;
    gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kMeshFragment = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vParams;
in vec3 vLocal;
in vec3 vScale;
uniform vec3 uCameraPos;
uniform vec3 uLightDir;      // towards the light
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uFogColor;
uniform vec2 uFog;           // start, end
uniform vec4 uShadow;        // centre, radius (0: none)
uniform float uShadowStrength;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 base = vColor.rgb;
    if (vParams.z > 0.0) {
        // Bevelled block edges, a fixed width in world units whatever the block's size: the cells and
        // tile seams read up close and melt away with distance.
        vec3 toEdge = (0.5 - abs(vLocal)) * vScale;
        vec3 an = abs(normalize(vNormal));
        float along = an.x > 0.5 ? min(toEdge.y, toEdge.z) : an.y > 0.5 ? min(toEdge.x, toEdge.z) : min(toEdge.x, toEdge.y);
        float edge = 1.0 - smoothstep(vParams.z * 0.55, vParams.z, along);
        base *= 1.0 - 0.22 * edge;
    }
    vec3 color = base;
    if (vParams.x < 0.5) {
        // Wrapped diffuse: faces turned from the light stay readable, never black.
        float diffuse = clamp((dot(n, uLightDir) + 0.35) / 1.35, 0.0, 1.0);
        vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
        color = base * (ambient + uLightColor * diffuse * 0.55);
        vec3 toEye = normalize(uCameraPos - vWorld);
        float rim = pow(1.0 - clamp(dot(n, toEye), 0.0, 1.0), 3.0) * vParams.y;
        color += rim * vec3(1.0, 0.96, 0.9);
        color = mix(color, base * 1.08, vParams.w);
    }
    if (uShadow.w > 0.0 && n.y > 0.5 && vWorld.y < uShadow.y - 0.05) {
        float d = length(vWorld.xz - uShadow.xz);
        float height = max(uShadow.y - vWorld.y, 0.0);
        float radius = uShadow.w * (1.0 + height * 0.25);
        float fade = uShadowStrength / (1.0 + height * 0.6);
        color *= 1.0 - fade * (1.0 - smoothstep(radius * 0.35, radius, d));
    }
    float dist = length(vWorld - uCameraPos);
    color = mix(color, uFogColor, smoothstep(uFog.x, uFog.y, dist));
    fragColor = vec4(color, vColor.a);
}
)";

// The sky: a full-screen triangle shaded by the height of each pixel's view ray, matching the fog at
// the horizon, with a soft glow where the key light comes from.
inline constexpr const char* kSkyVertex = R"(#version 300 es
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(#version 300 es
precision highp float;
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uSunDir;  // towards the light
out vec4 fragColor;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPos);
    float up = clamp(dir.y, 0.0, 1.0);
    vec3 color = mix(uHorizon, uTop, smoothstep(0.0, 0.24, up));
    float sun = pow(clamp(dot(dir, uSunDir), 0.0, 1.0), 24.0);
    color += vec3(1.0, 0.92, 0.75) * sun * 0.25;
    fragColor = vec4(color, 1.0);
}
)";

}  // namespace platform::gles::shaders
