<?php
/**
 * Plugin Name: Velunor content
 * Description: What the app's content server has beside WordPress itself: the lead type
 *   "leeds" with its custom fields under "acf", the taxonomy "viagens", the e-mail filter
 *   on the lead list, a JWT token route, the contact endpoint, and demo content.
 * Version: 1.0
 *
 * Written against WordPress's documented APIs only. Secrets come from wp-config.php
 * (VELUNOR_JWT_SECRET); nothing secret is built in.
 */

if (!defined('ABSPATH')) exit;

// ---- Lead type and trip terms

function velunor_register_types() {
    register_post_type('leeds', [
        'label' => 'Leads',
        'public' => false,
        'show_ui' => true,
        'show_in_rest' => true,
        'rest_base' => 'leeds',
        'supports' => ['title', 'custom-fields'],
        'taxonomies' => ['viagens'],
    ]);
    register_taxonomy('viagens', ['leeds'], [
        'label' => 'Viagens',
        'public' => true,
        'hierarchical' => false,
        'show_in_rest' => true,
        'rest_base' => 'viagens',
    ]);
    register_post_type('contato', ['label' => 'Contatos', 'public' => false, 'show_ui' => true]);
}
add_action('init', 'velunor_register_types');

// Leads hold e-mails: only editors (the service account) may read or write them.
add_filter('rest_pre_dispatch', function ($result, $server, $request) {
    if (strpos($request->get_route(), '/wp/v2/leeds') === 0 && !current_user_can('edit_posts')) {
        return new WP_Error('rest_forbidden', 'Sorry, you are not allowed to do that.', ['status' => 401]);
    }
    return $result;
}, 10, 3);

// ---- Custom fields, shaped as the custom-field layer answers them

function velunor_interest_ids($post_id) {
    $text = (string) get_post_meta($post_id, 'viagens_de_interesse', true);
    return $text === '' ? [] : array_map('intval', explode(',', $text));
}

add_action('rest_api_init', function () {
    register_rest_field('leeds', 'acf', [
        'get_callback' => function ($post) {
            $id = $post['id'];
            if (!metadata_exists('post', $id, 'email') && !metadata_exists('post', $id, 'receber_novidades')
                && !metadata_exists('post', $id, 'viagens_de_interesse')) {
                return [];  // a lead that never had a field
            }
            $terms = [];
            foreach (velunor_interest_ids($id) as $term_id) {
                $term = get_term($term_id, 'viagens');
                if ($term instanceof WP_Term) $terms[] = $term;
            }
            return [
                'email' => (string) get_post_meta($id, 'email', true),
                'viagens_de_interesse' => $terms ? $terms : false,
                'receber_novidades' => get_post_meta($id, 'receber_novidades', true) === '1' ? '1' : '0',
            ];
        },
        'schema' => ['type' => ['object', 'array']],
    ]);
});

// The forms send custom fields as fields[email], fields[receber_novidades] and
// fields[viagens_de_interesse] (trip ids joined by commas).
add_action('rest_insert_leeds', function ($post, $request, $creating) {
    $fields = $request->get_param('fields');
    if (!is_array($fields)) return;
    if (isset($fields['email'])) update_post_meta($post->ID, 'email', sanitize_text_field(wp_unslash($fields['email'])));
    if (isset($fields['receber_novidades'])) {
        $on = in_array(strtolower((string) $fields['receber_novidades']), ['1', 'true'], true);
        update_post_meta($post->ID, 'receber_novidades', $on ? '1' : '0');
    }
    if (isset($fields['viagens_de_interesse'])) {
        $ids = array_filter(array_map('intval', wp_parse_list((string) $fields['viagens_de_interesse'])));
        update_post_meta($post->ID, 'viagens_de_interesse', implode(',', $ids));
    }
}, 10, 3);

// The e-mail filter of the lead list: filter[meta_key]=email&filter[meta_value]=…, compared
// as the database compares (without regard to case). Off when the option says so.
add_filter('rest_leeds_query', function ($args, $request) {
    if (get_option('velunor_email_filter', '1') !== '1') return $args;
    $filter = $request->get_param('filter');
    if (is_array($filter) && ($filter['meta_key'] ?? '') === 'email' && isset($filter['meta_value'])) {
        $args['meta_query'] = [['key' => 'email', 'value' => (string) $filter['meta_value'], 'compare' => '=']];
    }
    return $args;
}, 10, 2);

// ---- JWT token route and bearer authentication

function velunor_base64url($bytes) { return rtrim(strtr(base64_encode($bytes), '+/', '-_'), '='); }

function velunor_sign($payload) {
    $head = velunor_base64url(wp_json_encode(['typ' => 'JWT', 'alg' => 'HS256']));
    $body = velunor_base64url(wp_json_encode($payload));
    return "$head.$body." . velunor_base64url(hash_hmac('sha256', "$head.$body", VELUNOR_JWT_SECRET, true));
}

// The user id of a valid token, or a WP_Error that says why not.
function velunor_verify($token) {
    $parts = explode('.', $token);
    if (count($parts) !== 3) return new WP_Error('jwt_auth_invalid_token', 'Malformed token');
    $expected = velunor_base64url(hash_hmac('sha256', "$parts[0].$parts[1]", VELUNOR_JWT_SECRET, true));
    if (!hash_equals($expected, $parts[2])) return new WP_Error('jwt_auth_invalid_token', 'Signature verification failed');
    $payload = json_decode(base64_decode(strtr($parts[1], '-_', '+/')), true);
    if (!is_array($payload) || !isset($payload['exp'], $payload['data']['user']['id'])) {
        return new WP_Error('jwt_auth_invalid_token', 'Malformed token');
    }
    if ($payload['exp'] < time()) return new WP_Error('jwt_auth_invalid_token', 'Expired token');
    return (int) $payload['data']['user']['id'];
}

function velunor_bearer() {
    $header = $_SERVER['HTTP_AUTHORIZATION'] ?? '';
    if ($header === '' && function_exists('getallheaders')) {
        foreach (getallheaders() as $name => $value) if (strcasecmp($name, 'Authorization') === 0) $header = $value;
    }
    if (stripos($header, 'bearer') !== 0) return null;
    return trim(substr($header, 6));
}

function velunor_is_token_route() {
    return strpos($_SERVER['REQUEST_URI'] ?? '', '/wp-json/jwt-auth/v1/token') === 0;
}

$GLOBALS['velunor_token_error'] = null;

add_filter('determine_current_user', function ($user) {
    $token = velunor_bearer();
    if ($token === null || velunor_is_token_route()) return $user;
    $verified = velunor_verify($token);
    if (is_wp_error($verified)) {
        $GLOBALS['velunor_token_error'] = $verified;
        return $user;
    }
    return $verified;
}, 20);

// A bad or expired token is refused on every route, public ones included.
add_filter('rest_authentication_errors', function ($error) {
    $failure = $GLOBALS['velunor_token_error'];
    if ($failure instanceof WP_Error) {
        return new WP_Error($failure->get_error_code(), $failure->get_error_message(), ['status' => 403]);
    }
    return $error;
});

add_action('rest_api_init', function () {
    register_rest_route('jwt-auth/v1', '/token', [
        'methods' => 'POST',
        'permission_callback' => '__return_true',
        'callback' => function (WP_REST_Request $request) {
            $user = wp_authenticate((string) $request->get_param('username'), (string) $request->get_param('password'));
            if (is_wp_error($user)) {
                return new WP_Error('[jwt_auth] ' . $user->get_error_code(),
                                    wp_strip_all_tags($user->get_error_message()), ['status' => 403]);
            }
            $now = time();
            $ttl = defined('VELUNOR_JWT_TTL') ? VELUNOR_JWT_TTL : 7 * DAY_IN_SECONDS;
            return [
                'token' => velunor_sign(['iss' => home_url(), 'iat' => $now, 'nbf' => $now, 'exp' => $now + $ttl,
                                         'data' => ['user' => ['id' => $user->ID]]]),
                'user_email' => $user->user_email,
                'user_nicename' => $user->user_nicename,
                'user_display_name' => $user->display_name,
            ];
        },
    ]);
});

// ---- Contact endpoint: POST /apiv2/?contato with name, email and msg

add_action('parse_request', function () {
    $path = rtrim((string) parse_url($_SERVER['REQUEST_URI'] ?? '', PHP_URL_PATH), '/');
    if ($path !== '/apiv2' || !isset($_GET['contato']) || ($_SERVER['REQUEST_METHOD'] ?? '') !== 'POST') return;
    $name = trim(wp_unslash($_POST['name'] ?? ''));
    $email = trim(wp_unslash($_POST['email'] ?? ''));
    $msg = trim(wp_unslash($_POST['msg'] ?? ''));
    status_header(200);
    header('Content-Type: text/html; charset=UTF-8');
    if ($name === '' || $email === '' || $msg === '') exit('erro');
    $saved = wp_insert_post(['post_type' => 'contato', 'post_status' => 'private',
                             'post_title' => sanitize_text_field($name), 'post_content' => sanitize_textarea_field($msg),
                             'meta_input' => ['email' => sanitize_email($email)]], true);
    exit(is_wp_error($saved) ? 'erro' : 'enviado');
});

// ---- Demo content: trip terms and posts, some with a featured picture

function velunor_install_demo($pictures) {
    velunor_register_types();  // activation comes after this request's init
    foreach (['Maldivas', 'Santorini', 'Patagônia', 'Quioto', 'Toscana'] as $name) {
        if (!term_exists($name, 'viagens')) wp_insert_term($name, 'viagens');
    }
    require_once ABSPATH . 'wp-admin/includes/image.php';
    $posts = [
        ['Maldivas: o luxo de acordar sobre o mar', '<p>Bangalôs sobre a lagoa &amp; mergulho com raias-manta.</p>',
         'maldivas-bangalo.jpg'],
        ['Santorini fora de temporada', "<!-- wp:paragraph -->\n<p>Casas brancas sobre a caldeira.</p>\n<!-- /wp:paragraph -->",
         'santorini-caldeira.jpg'],
        ['Notas da agência', '<p>Sem imagem, só texto.</p>', null],
    ];
    $uploads = wp_upload_dir();
    foreach ($posts as $i => [$title, $content, $picture]) {
        $post = wp_insert_post(['post_title' => $title, 'post_content' => $content, 'post_status' => 'publish',
                                'post_date_gmt' => gmdate('Y-m-d H:i:s', time() - 3600 * ($i + 1))]);
        if (!$picture || is_wp_error($post)) continue;
        wp_mkdir_p($uploads['path']);
        $file = $uploads['path'] . '/' . $picture;
        copy($pictures . '/' . $picture, $file);
        $attachment = wp_insert_attachment(['post_mime_type' => 'image/jpeg', 'post_title' => $title,
                                            'post_status' => 'inherit'], $file, $post);
        wp_update_attachment_metadata($attachment, wp_generate_attachment_metadata($attachment, $file));
        set_post_thumbnail($post, $attachment);
    }
    update_option('velunor_email_filter', '1');
}
