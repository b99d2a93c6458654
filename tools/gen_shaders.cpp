// Writes the game's GLSL programs: lamp lighting, the glow blur and the HDR bright pass.
#include <string>

#include "tools/datagen.h"
#include "tools/formats/output_file.h"

namespace {

// Object-space lighting: the game carries the lamps and the camera into the drawn object's space,
// so positions and normals are used as they arrive.
const char* LIGHT_VS = R"(// Lamp lighting, vertex stage: hands object-space position and normal to the fragment stage.
#version 110

varying vec3 objectPosition;
varying vec3 objectNormal;

void main()
{
    objectPosition = gl_Vertex.xyz;
    objectNormal = gl_Normal;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_FrontColor = gl_Color;
    gl_Position = ftransform();
}
)";

// Each lamp's light is scaled by its cone and its distance: at range 20 the falloff is 1 / (1 +
// 0.4 + 0.6) = 0.5. The focus is the exponent on the cone's cosine, raised to at least 1, so
// larger values narrow the beam. The normal must be turned towards the eye before any lamp is
// summed, or back faces would be lit from the wrong side. Reflection is added after the texture
// and light are multiplied, so it shows on dark paint too; its factor runs from 0.15 face on to
// 0.6 edge on, times RefInt.
const char* LIGHT_PS = R"(// Lamp lighting, fragment stage: four spot lamps, one fixed light, ambient and the paint reflection.
#version 110

uniform vec4 lightPos;
uniform vec4 lightColor;
uniform vec3 lightOri;
uniform int lightFocus;
uniform vec4 light2Pos;
uniform vec4 light2Color;
uniform vec3 light2Ori;
uniform int light2Focus;
uniform vec4 light3Pos;
uniform vec4 light3Color;
uniform vec3 light3Ori;
uniform int light3Focus;
uniform vec4 light4Pos;
uniform vec4 light4Color;
uniform vec3 light4Ori;
uniform int light4Focus;
uniform vec4 light5Pos;
uniform vec4 light5Color;

uniform vec4 ambientColor;
uniform vec4 matAmbient;
uniform vec4 matDiffuse;
uniform vec4 matSpecular;
uniform vec4 emissive;
uniform float shininess;

uniform vec3 cameraOri;
uniform sampler2D decal;
uniform sampler2D decal2;
uniform float RefInt;

varying vec3 objectPosition;
varying vec3 objectNormal;

// Street lamps fall off with distance; a slot parked far below the track adds nothing.
float Attenuation(float range)
{
    return 1.0 / (1.0 + 0.02 * range + 0.0015 * range * range);
}

vec3 SafeNormalize(vec3 v, vec3 fallback)
{
    float length2 = dot(v, v);
    return length2 > 1.0e-12 ? v * inversesqrt(length2) : fallback;
}

vec3 Lamp(vec4 position, vec4 colour, vec3 direction, int focus, vec3 normal, vec3 toEye)
{
    vec3 toLight = position.xyz - objectPosition;
    float range = length(toLight);
    vec3 l = SafeNormalize(toLight, vec3(0.0, 1.0, 0.0));
    vec3 axis = SafeNormalize(direction, vec3(0.0, -1.0, 0.0));
    float cone = max(dot(-l, axis), 0.0);
    float spot = pow(max(cone, 1.0e-4), max(float(focus), 1.0));
    float diffuse = max(dot(normal, l), 0.0);
    vec3 halfway = SafeNormalize(l + toEye, normal);
    float specular = pow(max(dot(normal, halfway), 1.0e-4), max(shininess, 1.0));
    vec3 lit = colour.rgb * (matDiffuse.rgb * diffuse + matSpecular.rgb * specular);
    return lit * spot * Attenuation(range);
}

void main()
{
    vec3 normal = SafeNormalize(objectNormal, vec3(0.0, 1.0, 0.0));
    vec3 toEye = SafeNormalize(cameraOri - objectPosition, normal);
    if (dot(normal, toEye) < 0.0) normal = -normal;  // models are drawn without culling

    vec3 light = emissive.rgb + ambientColor.rgb * matAmbient.rgb;
    light += Lamp(lightPos, lightColor, lightOri, lightFocus, normal, toEye);
    light += Lamp(light2Pos, light2Color, light2Ori, light2Focus, normal, toEye);
    light += Lamp(light3Pos, light3Color, light3Ori, light3Focus, normal, toEye);
    light += Lamp(light4Pos, light4Color, light4Ori, light4Focus, normal, toEye);

    // The fixed light lights without falloff, from wherever it stands.
    vec3 toFixed = SafeNormalize(light5Pos.xyz - objectPosition, vec3(0.0, 1.0, 0.0));
    light += light5Color.rgb * matDiffuse.rgb * max(dot(normal, toFixed), 0.0);

    vec4 texel = texture2D(decal, gl_TexCoord[0].st);
    vec3 colour = texel.rgb * gl_Color.rgb * light;

    // Car paint: the reflection picture looked up along the mirrored view ray, stronger at grazing angles.
    vec3 mirrored = reflect(-toEye, normal);
    float m = 2.0 * sqrt(mirrored.x * mirrored.x + mirrored.y * mirrored.y + (mirrored.z + 1.0) * (mirrored.z + 1.0));
    vec2 reflectionCoord = mirrored.xy / max(m, 1.0e-4) + vec2(0.5);
    vec3 reflection = texture2D(decal2, reflectionCoord).rgb;
    float fresnel = 0.25 + 0.75 * pow(1.0 - max(dot(normal, toEye), 0.0), 3.0);
    colour += reflection * fresnel * 0.6 * RefInt;

    gl_FragColor = vec4(colour, texel.a);
}
)";

// Both the blur and the HDR programs use this stage. It writes no colour, so a fragment stage
// paired with it must not read gl_Color; the two here take their input from textures and uniforms
// alone.
const char* PASS_VS = R"(// Screen pass, vertex stage: the quad and its texture coordinates as drawn.
#version 110

void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
)";

// The passes' results are added over the frame, so both keep only what is bright: a copy of the
// whole picture would double it.
const char* BLUR_PS = R"(// Glow blur: nine taps along one direction of the bright parts of the source.
#version 110

uniform vec4 texOffset;  // xy: step between taps, zw: direction (1, 0) or (0, 1)
uniform sampler2D decal;

vec3 BrightPart(vec3 c)
{
    float peak = max(c.r, max(c.g, c.b));
    return c * smoothstep(0.5, 0.85, peak);
}

void main()
{
    vec2 tapStep = texOffset.xy * texOffset.zw;
    vec2 centre = gl_TexCoord[0].st;
    vec3 sum = BrightPart(texture2D(decal, centre).rgb) * 0.2270;
    sum += BrightPart(texture2D(decal, centre + tapStep * 1.0).rgb) * 0.1945;
    sum += BrightPart(texture2D(decal, centre - tapStep * 1.0).rgb) * 0.1945;
    sum += BrightPart(texture2D(decal, centre + tapStep * 2.0).rgb) * 0.1216;
    sum += BrightPart(texture2D(decal, centre - tapStep * 2.0).rgb) * 0.1216;
    sum += BrightPart(texture2D(decal, centre + tapStep * 3.0).rgb) * 0.0540;
    sum += BrightPart(texture2D(decal, centre - tapStep * 3.0).rgb) * 0.0540;
    sum += BrightPart(texture2D(decal, centre + tapStep * 4.0).rgb) * 0.0162;
    sum += BrightPart(texture2D(decal, centre - tapStep * 4.0).rgb) * 0.0162;
    gl_FragColor = vec4(sum, 1.0);
}
)";

// The bloom is added before the cut, so it can lift a dim pixel into the highlights. With exposure
// 1, a grey of 0.4 plus a bloom of 0.3 peaks at 0.7, where smoothstep gives about 0.61 and leaves
// about 0.42; without the bloom it would turn black. The cut scales all three channels by one
// factor taken from the brightest. Gamma is used directly as the exponent, so values above 1
// darken: 0.5 becomes 0.25 at gamma 2. The clamp keeps negative bases out of pow.
const char* HDR_PS = R"(// HDR bright pass: the frame plus the last bloom, exposed, cut to its highlights and shaped by gamma.
#version 110

uniform float exposure;
uniform float gamma;
uniform sampler2D decal;   // the source picture
uniform sampler2D decal2;  // the bloom of the previous race frame, as luminance

void main()
{
    vec3 c = texture2D(decal, gl_TexCoord[0].st).rgb;
    float bloom = texture2D(decal2, gl_TexCoord[0].st).r;
    vec3 exposed = c + vec3(bloom * exposure);
    float peak = max(exposed.r, max(exposed.g, exposed.b));
    vec3 highlight = exposed * smoothstep(0.5, 0.85, peak);
    vec3 shaped = pow(clamp(highlight, 0.0, 1.0), vec3(max(gamma, 0.01)));
    gl_FragColor = vec4(shaped, 1.0);
}
)";

}  // namespace

// Writes the six shader files as vertex and fragment pairs for the light, blur and HDR programs.
// Every write is attempted even after one has failed, and the result is true only if all of them
// succeed.
bool GenerateShaders(const std::string& baseDir) {
    const std::string dir = baseDir + "/shaders/";
    bool ok = true;
    // The shader text opens with a comment ahead of its #version line. GLSL allows only comments
    // and white space there, so any other statement must go below the directive.
    ok &= WriteFileIfChanged(dir + "LightVS.glsl", std::string(LIGHT_VS));
    ok &= WriteFileIfChanged(dir + "LightPS.glsl", std::string(LIGHT_PS));
    // This is the same text as HDRVS.glsl below, so an edit to PASS_VS changes both programs.
    ok &= WriteFileIfChanged(dir + "BlurVS.glsl", std::string(PASS_VS));
    // The nine tap weights add up to 0.9996, so an evenly bright area keeps its level through a
    // pass. The direction in zw zeroes the step along the other axis, so blurring both ways takes
    // two passes. The bright cut is applied to each tap before weighting, which keeps dim
    // neighbours from adding a haze; a second pass fed with the first one's result cuts it again.
    ok &= WriteFileIfChanged(dir + "BlurPS.glsl", std::string(BLUR_PS));
    ok &= WriteFileIfChanged(dir + "HDRVS.glsl", std::string(PASS_VS));
    ok &= WriteFileIfChanged(dir + "HDRPS.glsl", std::string(HDR_PS));
    return ok;
}
